#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/AdSdk.h"

namespace fivefold_test {

// Runs p_work on a thread of its own and waits for it: a callback from an SDK thread.
inline void OnSdkThread(const std::function<void()>& p_work) {
    std::thread thread(p_work);
    thread.join();
}

// An ad object that only records what the manager asks of it; the test raises its events.
template <typename Base>
class ScriptedFullScreen final : public Base {
public:
    explicit ScriptedFullScreen(std::string p_adUnitId) : adUnitId(std::move(p_adUnitId)) {}

    void LoadAd(const engine::AdRequest&) override { ++loadCalls; }
    bool IsLoaded() const override { return loaded && !destroyed; }
    void Show() override {
        ++showCalls;
        loaded = false;
    }
    void Destroy() override { destroyed = true; }
    engine::ResponseInfo GetResponseInfo() const override { return responseInfo; }

    // Marks it loaded and raises the loaded event on the calling thread.
    void Loaded() {
        loaded = true;
        this->OnAdLoaded.Raise();
    }
    void FailToLoad(const std::string& p_message) {
        this->OnAdFailedToLoad.Raise(engine::AdError{3, p_message});
    }

    std::string adUnitId;
    int loadCalls = 0;
    int showCalls = 0;
    bool loaded = false;
    bool destroyed = false;
    engine::ResponseInfo responseInfo{"scripted-1", "com.example.ScriptedAdapter"};
};

using ScriptedInterstitial = ScriptedFullScreen<engine::InterstitialAd>;
using ScriptedRewarded = ScriptedFullScreen<engine::RewardedAd>;

class ScriptedBanner final : public engine::BannerView {
public:
    ScriptedBanner(std::string p_adUnitId, engine::AdSize p_size, engine::AdPosition p_position)
        : adUnitId(std::move(p_adUnitId)), size(p_size), position(p_position) {}

    void LoadAd(const engine::AdRequest&) override { ++loadCalls; }
    void Show() override {
        ++showCalls;
        visible = true;
    }
    void Hide() override {
        ++hideCalls;
        visible = false;
    }
    void Destroy() override { destroyed = true; }
    float GetHeightInPixels() const override { return heightInPixels; }
    engine::ResponseInfo GetResponseInfo() const override { return responseInfo; }

    std::string adUnitId;
    engine::AdSize size;
    engine::AdPosition position;
    int loadCalls = 0;
    int showCalls = 0;
    int hideCalls = 0;
    bool visible = true;
    bool destroyed = false;
    float heightInPixels = 168;
    engine::ResponseInfo responseInfo{"scripted-banner", "com.example.ScriptedAdapter"};
};

// An ad SDK whose callbacks the test raises itself, in the order and on the thread it
// chooses. Every created object is kept, so a test can look at earlier ones.
class ScriptedAdSdk final : public engine::AdSdk {
public:
    void Initialize(InitializationCallback p_onComplete) override {
        ++initializeCalls;
        initialization = std::move(p_onComplete);
    }
    std::shared_ptr<engine::InterstitialAd> CreateInterstitialAd(const std::string& p_adUnitId) override {
        interstitials.push_back(std::make_shared<ScriptedInterstitial>(p_adUnitId));
        return interstitials.back();
    }
    std::shared_ptr<engine::RewardedAd> CreateRewardedAd(const std::string& p_adUnitId) override {
        rewardeds.push_back(std::make_shared<ScriptedRewarded>(p_adUnitId));
        return rewardeds.back();
    }
    std::shared_ptr<engine::BannerView> CreateBannerView(const std::string& p_adUnitId, engine::AdSize p_size,
                                                         engine::AdPosition p_position) override {
        banners.push_back(std::make_shared<ScriptedBanner>(p_adUnitId, p_size, p_position));
        return banners.back();
    }

    // The completion, as the SDK delivers it: on the main thread.
    void CompleteInitialization(const engine::InitializationStatus& p_status = DefaultStatus()) {
        if (initialization) {
            initialization(p_status);
        }
    }
    static engine::InitializationStatus DefaultStatus() {
        engine::InitializationStatus status;
        status.adapterStatusMap["com.example.ScriptedAdapter"] = {engine::AdapterState::Ready, "", 0};
        return status;
    }

    ScriptedInterstitial& Interstitial() { return *interstitials.back(); }
    ScriptedRewarded& Rewarded() { return *rewardeds.back(); }
    ScriptedBanner& Banner() { return *banners.back(); }

    int initializeCalls = 0;
    InitializationCallback initialization;
    std::vector<std::shared_ptr<ScriptedInterstitial>> interstitials;
    std::vector<std::shared_ptr<ScriptedRewarded>> rewardeds;
    std::vector<std::shared_ptr<ScriptedBanner>> banners;
};

} // namespace fivefold_test
