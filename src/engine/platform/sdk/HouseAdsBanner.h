#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sdk/AdSize.h"
#include "platform/sdk/BannerView.h"

namespace engine {

class GameObject;
class HouseAdsNetwork;

// A banner of the house network: a strip above every canvas at the top or bottom of the
// screen. A loaded banner shows itself; tapping it opens and closes the advertised page.
// Events are delivered on the SDK thread.
class HouseAdsBanner final : public BannerView, public std::enable_shared_from_this<HouseAdsBanner> {
public:
    HouseAdsBanner(std::shared_ptr<HouseAdsNetwork> p_network, std::string p_adUnitId, AdSize p_size,
                   AdPosition p_position);
    ~HouseAdsBanner() override;

    void LoadAd(const AdRequest& p_request) override;
    void Show() override;
    void Hide() override;
    void Destroy() override;
    float GetHeightInPixels() const override;
    ResponseInfo GetResponseInfo() const override;

    const std::string& AdUnitId() const { return _adUnitId; }
    AdSize Size() const { return _size; }

    static constexpr const char* VIEW_NAME = "HouseAdsBanner";

private:
    template <typename Fn>
    void DeliverOnSdkThread(Fn p_raise);
    void FinishLoad(int p_generation);
    void BuildView();
    void RemoveView();

    std::shared_ptr<HouseAdsNetwork> _network;
    std::string _adUnitId;
    AdSize _size;
    AdPosition _position;
    std::atomic<bool> _destroyed{false};

    // Main thread.
    bool _hidden = false;
    int _generation = 0;
    GameObject* _view = nullptr;
    std::weak_ptr<bool> _viewLife;

    mutable std::mutex _responseMutex;
    ResponseInfo _responseInfo;
};

} // namespace engine
