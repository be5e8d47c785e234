#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sdk/FullScreenAd.h"

namespace engine {

class GameObject;
class HouseAdsNetwork;

// An interstitial (Base = InterstitialAd) or rewarded ad (Base = RewardedAd) of the house
// network. State changes happen on the main thread; events are delivered on the SDK thread,
// except rewarded-loaded, which is delivered on the main thread.
template <typename Base>
class HouseAdsFullScreenAd final : public Base,
                                   public std::enable_shared_from_this<HouseAdsFullScreenAd<Base>> {
public:
    static constexpr bool REWARDED = std::is_base_of_v<RewardedAd, Base>;

    HouseAdsFullScreenAd(std::shared_ptr<HouseAdsNetwork> p_network, std::string p_adUnitId);
    ~HouseAdsFullScreenAd() override;

    void LoadAd(const AdRequest& p_request) override;
    bool IsLoaded() const override;
    void Show() override;
    void Destroy() override;
    ResponseInfo GetResponseInfo() const override;

    const std::string& AdUnitId() const { return _adUnitId; }
    bool IsShowing() const;

private:
    template <typename Fn>
    void DeliverOnSdkThread(Fn p_raise);
    void FinishLoad(int p_generation);
    void CloseTapped();
    void RemoveView();

    std::shared_ptr<HouseAdsNetwork> _network;
    std::string _adUnitId;
    std::atomic<bool> _destroyed{false};

    // Main thread.
    bool _loaded = false;
    int _generation = 0;
    GameObject* _view = nullptr;
    std::weak_ptr<bool> _viewLife;

    mutable std::mutex _responseMutex;
    ResponseInfo _responseInfo;
};

using HouseAdsInterstitial = HouseAdsFullScreenAd<InterstitialAd>;
using HouseAdsRewarded = HouseAdsFullScreenAd<RewardedAd>;

} // namespace engine
