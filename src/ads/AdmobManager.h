#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ads/E_AdType.h"
#include "ads/E_AdsEnvironment.h"
#include "ads/ProductionAdUnitIds.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Singleton.h"
#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"
#include "platform/sdk/AdSdk.h"

namespace Tessory::Managers {

// Shows the game's advertisements: the banner at the bottom of the screen, interstitials
// between levels (at most one a minute, never on level 1) and rewarded ads. The SDK's
// callbacks only record a value and raise a flag; the per-frame step handles the flags on
// the main thread in a fixed order.
class AdmobManager : public engine::Component, public engine::Singleton<AdmobManager> {
public:
    static constexpr const char* DEV_ANDROID_BANNER_ID = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* DEV_ANDROID_INTERSTITIAL_ID = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* DEV_ANDROID_REWARDED_AD_ID = "ca-app-pub-3940256099942544/5224354917";
    static constexpr const char* DEV_IOS_BANNER_ID = "ca-app-pub-3940256099942544/2934735716";
    static constexpr const char* DEV_IOS_INTERSTITIAL_ID = "ca-app-pub-3940256099942544/4411468910";
    static constexpr const char* DEV_IOS_REWARDED_AD_ID = "ca-app-pub-3940256099942544/1712485313";
    // Build configuration values (settings FIVEFOLD_ADS_PROD_ANDROID_*_ID); "No-ad-ID" when
    // missing or not a unit identifier, with an error line.
    static std::string PROD_ANDROID_BANNER_ID();
    static std::string PROD_ANDROID_INTERSTITIAL_ID();
    static std::string PROD_ANDROID_REWARDED_AD_ID();
    static constexpr const char* PROD_IOS_BANNER_ID = "No-ad-ID";
    static constexpr const char* PROD_IOS_INTERSTITIAL_ID = "No-ad-ID";
    static constexpr const char* PROD_IOS_REWARDED_AD_ID = "No-ad-ID";

    static constexpr const char* BANNER_AD_REVENUE_SUM = "banner_ad_revenue_sum";
    static constexpr const char* INTERSTITIAL_AD_DATE_TIME = "InterstitialAdDateTime";

    // Editor-set.
    E_AdsEnvironment adsEnvironment = E_AdsEnvironment::Development;

    bool IsAdmobLoaded() const { return _isAdmobLoaded.load(std::memory_order_acquire); }
    static bool IsAdBeingShown() { return s_isAdBeingShown; }

    // Raised with the banner's height in pixels when it loaded, 0 when it failed to load.
    static inline engine::Event<float> OnBannerLoaded;
    static inline engine::Event<> OnRewardedAdLoaded;

    // Safe on any thread (the paid handlers call it on the SDK's).
    std::string GetAdUnitID(E_AdType p_adType) const;

    // Reading it may start a fresh interstitial load.
    bool IsInterstitialAdAvailable();
    // Runs p_afterCloseAction exactly once: after the interstitial closed, or at once when
    // none is shown.
    void ShowInterstitialAdIfAvailable(std::function<void()> p_afterCloseAction);
    void ShowInterstitialAd(std::function<void()> p_afterCloseAction);

    bool IsRewardedAdAvailable() const;
    // p_earnedRewardAction runs only when the player earned the reward.
    void ShowRewardedAd(std::function<void()> p_earnedRewardAction);

    bool IsBannerAdAvailable() const;
    void ActivateBannerAd(bool p_state);
    void EnableBanner(bool p_enable);
    void KillBannerActivationHandle();
    float BannerHeight() const;
    bool IsBannerNull() const { return _bannerAd == nullptr; }

    // The banner revenue since the last interstitial or rewarded paid impression.
    double BannerAdRevenueSum() const;
    void BannerAdRevenueSum(double p_value);

    void StartManager();
    void RequestInterstitialAd();
    void RequestRewardedAd();
    void RequestBannerAd();
    void RewardedAdLoadRetry();
    void InterstitialAdClosedProcess();

    // The paid-event handlers; they run on the SDK's thread.
    void HandleBannerAdPaidEvent(engine::BannerView& p_sender, const engine::AdValue& p_adValue);
    void HandleInterstitialAdPaidEvent(engine::FullScreenAd& p_sender, const engine::AdValue& p_adValue);
    void HandleRewardedAdPaidEvent(engine::FullScreenAd& p_sender, const engine::AdValue& p_adValue);

    // Test world: clears the statics before each test.
    static void ResetStatics();

private:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void InitializationCompleted(const engine::InitializationStatus& p_status);
    void AttachInterstitialHandlers();
    void AttachRewardedHandlers();
    void AttachBannerHandlers();
    void ForgetInterstitial();
    void ForgetRewarded();
    void ForgetBanner();
    void RunInterstitialAfterCloseAction();
    void SetErrorMessage(std::string p_message);
    std::string ErrorMessage() const;
    // The banner's and rewarded ad's handler: an analytics error is logged per event and the
    // handler carries on.
    void CarriedOnPaidEvent(const char* p_handler, E_AdType p_adType,
                            const std::function<engine::ResponseInfo()>& p_responseInfo,
                            const engine::AdValue& p_adValue, std::atomic<double>& p_revenue,
                            std::atomic<bool>& p_flag, const char* p_lastLine);

    engine::Task C_InterstitialLoadRetry();
    engine::Task C_RewardedLoadRetry();
    engine::Task C_UserEarnedReward();
    engine::Task C_ShowAdBanner();

    static inline bool s_isAdBeingShown = false;

    std::atomic<bool> _isAdmobLoaded{false};
    std::shared_ptr<engine::AdSdk> _sdk;
    ProductionAdUnitIds _productionIds;

    std::shared_ptr<engine::InterstitialAd> _interstitialAd;
    std::vector<engine::Subscription> _interstitialHandlers;
    std::function<void()> _interstitialAfterCloseAction;
    std::chrono::sys_seconds _cachedInterstitialDateTime{};
    int _interstitialLoadRetry = 0;
    engine::TaskHandle _interstitialLoadRetryHandle;

    std::shared_ptr<engine::BannerView> _bannerAd;
    std::vector<engine::Subscription> _bannerHandlers;
    engine::TaskHandle _bannerAdShowHandle;

    std::shared_ptr<engine::RewardedAd> _rewardedAdMain;
    std::vector<engine::Subscription> _rewardedHandlers;
    std::function<void()> _rewardedAdEarnedRewardAction;
    int _rewardedLoadRetry = 0;
    engine::TaskHandle _rewardedLoadRetryHandle;
    bool _hasUserEarnedReward = false;

    // NOTE: written by SDK callbacks on any thread, read by the per-frame step after it saw
    // the flag; several formats may fail at once, so the text is guarded.
    mutable std::mutex _errorMutex;
    std::string _errorCachedMessage;

    std::atomic<bool> _onInterstitialAdLoaded{false};
    std::atomic<bool> _onInterstitialAdFailedToLoad{false};
    std::atomic<bool> _onInterstitialAdOpened{false};
    std::atomic<bool> _onInterstitialAdClosed{false};
    std::atomic<bool> _onInterstitialAdFailedToShow{false};
    std::atomic<bool> _onInterstitialAdPaidEvent{false};
    std::atomic<double> _interstitialAdRevenue{0};

    std::atomic<bool> _onBannerAdLoaded{false};
    std::atomic<bool> _onBannerAdFailedToLoad{false};
    std::atomic<bool> _onBannerAdOpened{false};
    std::atomic<bool> _onBannerAdClosed{false};
    std::atomic<bool> _onBannerPaidEvent{false};
    std::atomic<double> _bannerAdRevenue{0};

    std::atomic<bool> _onRewardedAdLoaded{false};
    std::atomic<bool> _onRewardedAdFailedToLoad{false};
    std::atomic<bool> _onRewardedAdOpened{false};
    std::atomic<bool> _onRewardedAdFailedToShow{false};
    std::atomic<bool> _onRewardedAdClosed{false};
    std::atomic<bool> _onUserEarnReward{false};
    std::atomic<bool> _onRewardedAdPaidEvent{false};
    std::atomic<double> _rewardedAdRevenue{0};

    bool _rewardedRequested = false;

    // Lets callbacks delivered later on the main thread see that the manager is gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Tessory::Managers
