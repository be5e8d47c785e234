/*
 * Loads, shows and retries banner, interstitial and rewarded ads, and passes on their paid events.
 * Awake starts the SDK, whose completion callback requests both full-screen ads; a banner is
 * requested when ActivateBannerAd finds none. SDK event handlers store values and raise atomic
 * flags, and Update takes those flags each frame and does the work that follows: audio, retries,
 * revenue and after-close actions. s_isAdBeingShown is raised when a full-screen ad is shown and
 * lowered when its cleanup ends. An ad is replaced through its Forget method, which drops the
 * handlers before destroying it.
 */
#include "ads/AdmobManager.h"

#include <fmt/format.h>

#include <spdlog/spdlog.h>

#include "ads/PaidImpression.h"
#include "ads/ProductionAdUnitIds.h"
#include "assets/DataManager.h"
#include "audio/AudioManager.h"
#include "core/GameplayData.h"
#include "platform/io/DateTimeText.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/RuntimePlatform.h"
#include "platform/io/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"

namespace Tessory::Managers {
namespace {
constexpr const char* RETRY_INTERSTITIAL_TAG = "C_InterstitialLoadRetry";
constexpr const char* RETRY_REWARDED_TAG = "C_RewardedLoadRetry";
constexpr int MAX_LOAD_RETRIES = 10;
constexpr double INTERSTITIAL_PACING_SECONDS = 60.0;
constexpr float DEFAULT_BANNER_HEIGHT = 150.0f;

// The player's level; 1 while no data manager holds the progress.
int CurrentLevel() {
    // The fallback of 1 also keeps ads away: interstitials and banners both need a level above 1,
    // so neither is offered before the progress is available.
    return Tessory::Data::DataManager::Instance() != nullptr
               ? Tessory::Data::DataManager::GameplayData().CurrentLevel()
               : 1;
}

void MuteMasterAudio(bool p_state) {
    if (auto* audio = Tessory::Managers::AudioManager::Instance()) {
        audio->MuteMasterAudio(p_state);
    }
}

const char* TrueFalse(bool p_value) {
    return p_value ? "True" : "False";
}

// Runs p_step; an error is logged with p_line + its message and swallowed.
template <typename Fn>
void CaughtAndLogged(const std::string& p_line, Fn&& p_step) {
    // p_line is expected to open a color tag, which the logged line closes after the message. Both
    // are passed as arguments to a fixed format, so braces inside an error text are not read as
    // placeholders.
    try {
        p_step();
    } catch (const std::exception& e) {
        spdlog::error("{}{} </color>", p_line, e.what());
    } catch (...) {
        spdlog::error("{}unknown error </color>", p_line);
    }
}
} // namespace

std::string AdmobManager::PROD_ANDROID_BANNER_ID() {
    return ProductionAdUnitIds::Read("FIVEFOLD_ADS_PROD_ANDROID_BANNER_ID");
}

std::string AdmobManager::PROD_ANDROID_INTERSTITIAL_ID() {
    return ProductionAdUnitIds::Read("FIVEFOLD_ADS_PROD_ANDROID_INTERSTITIAL_ID");
}

std::string AdmobManager::PROD_ANDROID_REWARDED_AD_ID() {
    return ProductionAdUnitIds::Read("FIVEFOLD_ADS_PROD_ANDROID_REWARDED_AD_ID");
}

// Returns the static state to its starting point, which includes dropping the listeners of both
// static events. Listeners that are still needed must join again afterwards.
void AdmobManager::ResetStatics() {
    ForgetInstance();
    s_isAdBeingShown = false;
    OnBannerLoaded.Clear();
    OnRewardedAdLoaded.Clear();
}

// --- Lifecycle --------------------------------------------------------------------------

void AdmobManager::Awake() {
    ClaimInstance(this);
    // Read once here: the paid handlers read them on the SDK's thread. Only Android
    // production builds use them.
    if (adsEnvironment == E_AdsEnvironment::Production &&
        engine::Platform::Current() == engine::RuntimePlatform::Android) {
        _productionIds = ProductionAdUnitIds::FromSettings();
    }
    // Comes after the production identifiers are read, because the requests that follow
    // initialization build their ads from them.
    StartManager();
}

void AdmobManager::OnDestroy() {
    *_alive = false;
    // Leaving the ads' events waits for callbacks still running on the SDK's thread, so
    // none can reach this object once it is gone.
    ForgetInterstitial();
    ForgetRewarded();
    ForgetBanner();
    // Another instance being destroyed must not lower the flag while the current one is showing an
    // ad.
    if (Instance() == this) {
        s_isAdBeingShown = false;
    }
    ReleaseInstance();
}

void AdmobManager::StartManager() {
    _sdk = engine::AdSdk::Current();
    if (!_sdk) {
        spdlog::error("[Admob] No ad SDK is installed; no ads will be shown");
        return;
    }
    // The SDK may complete initialization after this object is gone, so the callback carries a
    // weak token beside the raw this pointer.
    std::weak_ptr<bool> alive = _alive;
    _sdk->Initialize([this, alive](const engine::InitializationStatus& p_status) {
        // Both checks count: lock() fails once the token itself is freed, and *token is false from
        // OnDestroy onwards, even if the object still exists.
        if (auto token = alive.lock(); token && *token) {
            InitializationCompleted(p_status);
        }
    });
}

void AdmobManager::InitializationCompleted(const engine::InitializationStatus& p_status) {
    for (const auto& [className, status] : p_status.getAdapterStatusMap()) {
        // An adapter that is not ready is logged and nothing more; the requests below go ahead
        // with the others.
        if (status.InitializationState == engine::AdapterState::NotReady) {
            spdlog::debug("[Admob] Mediation Adapter {} not Ready", className);
        } else {
            spdlog::debug("[Admob] Mediation Adapter {} is initialized", className);
        }
    }
    spdlog::debug("[AdMob] Initialization succeeded");
    // From here on IsBannerAdAvailable() can let banners through. No banner is requested here,
    // unlike the two full-screen kinds, since it waits for ActivateBannerAd.
    _isAdmobLoaded.store(true, std::memory_order_release);
    RequestInterstitialAd();
    RequestRewardedAd();
}

// --- Unit identifiers -------------------------------------------------------------------

std::string AdmobManager::GetAdUnitID(E_AdType p_adType) const {
    const engine::RuntimePlatform platform = engine::Platform::Current();
    const bool development = adsEnvironment == E_AdsEnvironment::Development;
    const bool android = platform == engine::RuntimePlatform::Android;
    // The Windows editor counts as Android in development only. There it gets
    // DEV_ANDROID_BANNER_ID for a banner, while in production it falls to PROD_IOS_BANNER_ID, as
    // does every platform other than Android.
    const bool androidIds =
        development ? android || platform == engine::RuntimePlatform::WindowsEditor : android;
    switch (p_adType) {
    case E_AdType::banner:
        return development ? (androidIds ? DEV_ANDROID_BANNER_ID : DEV_IOS_BANNER_ID)
                           : (androidIds ? _productionIds.banner : PROD_IOS_BANNER_ID);
    case E_AdType::interstitial:
        return development ? (androidIds ? DEV_ANDROID_INTERSTITIAL_ID : DEV_IOS_INTERSTITIAL_ID)
                           : (androidIds ? _productionIds.interstitial : PROD_IOS_INTERSTITIAL_ID);
    case E_AdType::rewarded:
        return development ? (androidIds ? DEV_ANDROID_REWARDED_AD_ID : DEV_IOS_REWARDED_AD_ID)
                           : (androidIds ? _productionIds.rewarded : PROD_IOS_REWARDED_AD_ID);
    }
    // Reached only by a value outside the three cases. An unknown platform does not end here,
    // because it takes the iOS identifiers above.
    return "unexpected_platform";
}

// --- Requests ---------------------------------------------------------------------------

namespace {
// Why a request has no ad object to load; the same words as an error raised by the SDK.
std::string MissingAd(const std::shared_ptr<engine::AdSdk>& p_sdk, const char* p_kind) {
    return p_sdk ? std::string("the SDK created no ") + p_kind : std::string("no ad SDK is installed");
}
} // namespace

// Replaces the current interstitial with a new one and starts its load. The result arrives later
// through the flags that Update takes. If there is no ad object or an exception is thrown, the
// error is logged here and no failure flag is raised by this method, so it schedules no retry
// itself.
void AdmobManager::RequestInterstitialAd() {
    try {
        ForgetInterstitial();
        if (_sdk) {
            _interstitialAd = _sdk->CreateInterstitialAd(GetAdUnitID(E_AdType::interstitial));
        }
        if (!_interstitialAd) {
            spdlog::error("[Admob] Exception in RequestInterstitialAd: {}", MissingAd(_sdk, "interstitial"));
            return;
        }
        // Handlers join before LoadAd, so a result reported at once, even from inside the call, is
        // not missed.
        AttachInterstitialHandlers();
        spdlog::debug("[Admob][RequestInterstitialAd] Loading interstitial ad...");
        _interstitialAd->LoadAd(engine::AdRequest{});
    } catch (const std::exception& e) {
        spdlog::error("[Admob] Exception in RequestInterstitialAd: {}", e.what());
    }
}

void AdmobManager::RequestRewardedAd() {
    try {
        // The old ad goes first, together with its handlers, so late events from it cannot be
        // taken for events of the new one.
        ForgetRewarded();
        if (_sdk) {
            _rewardedAdMain = _sdk->CreateRewardedAd(GetAdUnitID(E_AdType::rewarded));
        }
        if (!_rewardedAdMain) {
            spdlog::error("[Admob] Exception in RequestRewardedAd: {}", MissingAd(_sdk, "rewarded ad"));
            return;
        }
        AttachRewardedHandlers();
        spdlog::debug("[Admob][RequestRewardedAd] Loading rewarded ad...");
        _rewardedAdMain->LoadAd(engine::AdRequest{});
    } catch (const std::exception& e) {
        spdlog::error("[Admob] Exception in RequestRewardedAd: {}", e.what());
    }
}

// Follows the same steps as the other two requests, with a size and a place: full width, adaptive
// height, at the bottom. The height is therefore known from the view, and Update reports it to
// listeners once the banner has loaded.
void AdmobManager::RequestBannerAd() {
    try {
        ForgetBanner();
        if (_sdk) {
            const auto size =
                engine::AdSize::GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(engine::AdSize::FullWidth);
            _bannerAd =
                _sdk->CreateBannerView(GetAdUnitID(E_AdType::banner), size, engine::AdPosition::Bottom);
        }
        if (!_bannerAd) {
            spdlog::error("[Admob] Exception in RequestBannerAd: {}", MissingAd(_sdk, "banner"));
            return;
        }
        AttachBannerHandlers();
        _bannerAd->LoadAd(engine::AdRequest{});
    } catch (const std::exception& e) {
        spdlog::error("[Admob] Exception in RequestBannerAd: {}", e.what());
    }
}

void AdmobManager::ForgetInterstitial() {
    // Must stay ahead of Destroy(): the paid handler holds a reference to the ad, and leaving the
    // event waits for a running callback, so that reference is no longer used when the ad goes.
    _interstitialHandlers.clear();
    // The member is emptied before Destroy() runs, so anything that looks at it meanwhile finds no
    // ad rather than a dying one. With no ad held, the whole method does nothing, which makes
    // repeated calls harmless.
    if (auto ad = std::exchange(_interstitialAd, nullptr)) {
        ad->Destroy();
    }
}

void AdmobManager::ForgetRewarded() {
    _rewardedHandlers.clear();
    if (auto ad = std::exchange(_rewardedAdMain, nullptr)) {
        ad->Destroy();
    }
}

void AdmobManager::ForgetBanner() {
    _bannerHandlers.clear();
    if (auto ad = std::exchange(_bannerAd, nullptr)) {
        ad->Hide();
        ad->Destroy();
    }
}

void AdmobManager::SetErrorMessage(std::string p_message) {
    // Written on the SDK's thread and read by Update on the main thread, hence the lock. One text
    // serves all ad kinds, so it holds the latest error reported by any of them.
    std::lock_guard lock(_errorMutex);
    _errorCachedMessage = std::move(p_message);
}

std::string AdmobManager::ErrorMessage() const {
    std::lock_guard lock(_errorMutex);
    // Returns a copy made under the lock, so the caller can use it while a new error replaces the
    // member.
    return _errorCachedMessage;
}

// --- SDK callbacks: record and raise a flag, nothing else -------------------------------

void AdmobManager::AttachInterstitialHandlers() {
    engine::InterstitialAd& ad = *_interstitialAd;
    auto& h = _interstitialHandlers;
    h.push_back(
        ad.OnAdLoaded.Join([this] { _onInterstitialAdLoaded.store(true, std::memory_order_release); }));
    h.push_back(ad.OnAdFailedToLoad.Join([this](const engine::AdError& p_error) {
        // The message is stored before the flag is raised. Update takes the flag first and reads
        // the message second, so it finds this text or a newer one.
        SetErrorMessage(p_error.GetMessage());
        _onInterstitialAdFailedToLoad.store(true, std::memory_order_release);
    }));
    h.push_back(
        ad.OnAdOpening.Join([this] { _onInterstitialAdOpened.store(true, std::memory_order_release); }));
    h.push_back(
        ad.OnAdClosed.Join([this] { _onInterstitialAdClosed.store(true, std::memory_order_release); }));
    h.push_back(ad.OnAdFailedToShow.Join([this](const engine::AdError* p_error) {
        // Unlike a load error, a show error may arrive as null; an empty message then replaces the
        // previous one, so an older error is not reported for this failure.
        SetErrorMessage(p_error != nullptr ? p_error->GetMessage() : std::string());
        _onInterstitialAdFailedToShow.store(true, std::memory_order_release);
    }));
    // The captured reference stays valid because ForgetInterstitial() leaves the event before the
    // ad is released. Any other way of replacing the ad has to keep that order.
    h.push_back(ad.OnPaidEvent.Join(
        [this, &ad](const engine::AdValue& p_value) { HandleInterstitialAdPaidEvent(ad, p_value); }));
}

void AdmobManager::AttachRewardedHandlers() {
    engine::RewardedAd& ad = *_rewardedAdMain;
    auto& h = _rewardedHandlers;
    // Delivered on the main thread: its listeners switch loaders and buttons.
    h.push_back(ad.OnAdLoaded.Join([this] {
        _onRewardedAdLoaded.store(true, std::memory_order_release);
        OnRewardedAdLoaded.Raise();
    }));
    h.push_back(ad.OnAdFailedToLoad.Join([this](const engine::AdError& p_error) {
        SetErrorMessage(p_error.GetMessage());
        _onRewardedAdFailedToLoad.store(true, std::memory_order_release);
    }));
    h.push_back(ad.OnAdOpening.Join([this] { _onRewardedAdOpened.store(true, std::memory_order_release); }));
    h.push_back(ad.OnAdFailedToShow.Join([this](const engine::AdError* p_error) {
        SetErrorMessage(p_error != nullptr ? p_error->GetMessage() : std::string());
        _onRewardedAdFailedToShow.store(true, std::memory_order_release);
    }));
    h.push_back(ad.OnAdClosed.Join([this] {
        spdlog::debug("[AdmobManager] [HandleOnRewardedAdClosed] [Outside]");
        _onRewardedAdClosed.store(true, std::memory_order_release);
    }));
    // The kind and amount of the reward are ignored. The flag alone decides whether the action
    // given to ShowRewardedAd runs.
    h.push_back(ad.OnUserEarnedReward.Join(
        [this](const engine::Reward&) { _onUserEarnReward.store(true, std::memory_order_release); }));
    h.push_back(ad.OnPaidEvent.Join(
        [this, &ad](const engine::AdValue& p_value) { HandleRewardedAdPaidEvent(ad, p_value); }));
}

void AdmobManager::AttachBannerHandlers() {
    engine::BannerView& ad = *_bannerAd;
    auto& h = _bannerHandlers;
    h.push_back(ad.OnAdLoaded.Join([this] { _onBannerAdLoaded.store(true, std::memory_order_release); }));
    // NOTE: the failed banner is destroyed by the per-frame step, on the main thread that
    // owns it, not here on the SDK's thread.
    h.push_back(ad.OnAdFailedToLoad.Join([this](const engine::AdError& p_error) {
        SetErrorMessage(p_error.GetMessage());
        _onBannerAdFailedToLoad.store(true, std::memory_order_release);
    }));
    h.push_back(ad.OnAdOpening.Join([this] { _onBannerAdOpened.store(true, std::memory_order_release); }));
    h.push_back(ad.OnAdClosed.Join([this] { _onBannerAdClosed.store(true, std::memory_order_release); }));
    h.push_back(ad.OnPaidEvent.Join(
        [this, &ad](const engine::AdValue& p_value) { HandleBannerAdPaidEvent(ad, p_value); }));
}

// --- Paid events ------------------------------------------------------------------------

void AdmobManager::HandleBannerAdPaidEvent(engine::BannerView& p_sender, const engine::AdValue& p_adValue) {
    // The response info is passed as a function, so that it is fetched inside the try block of
    // CarriedOnPaidEvent and an error from it is caught there too.
    CarriedOnPaidEvent(
        "HandleBannerAdPaidEvent", E_AdType::banner, [&] { return p_sender.GetResponseInfo(); }, p_adValue,
        _bannerAdRevenue, _onBannerPaidEvent, "[Admob] Banner Paid Event");
}

void AdmobManager::HandleRewardedAdPaidEvent(engine::FullScreenAd& p_sender,
                                             const engine::AdValue& p_adValue) {
    CarriedOnPaidEvent(
        "HandleRewardedAdPaidEvent", E_AdType::rewarded, [&] { return p_sender.GetResponseInfo(); },
        p_adValue, _rewardedAdRevenue, _onRewardedAdPaidEvent, "[Admob] Rewarded Ad Paid Event");
}

// Shared path for banner and rewarded payments, run on the SDK's thread. It sends the impression
// event, stores the revenue, sends the real event and then raises the flag. An error in either
// send is logged and passed over, but one raised while building the PaidImpression ends the
// handler with no revenue and no flag.
void AdmobManager::CarriedOnPaidEvent(const char* p_handler, E_AdType p_adType,
                                      const std::function<engine::ResponseInfo()>& p_responseInfo,
                                      const engine::AdValue& p_adValue, std::atomic<double>& p_revenue,
                                      std::atomic<bool>& p_flag, const char* p_lastLine) {
    const std::string failed =
        fmt::format("<color=red>[FirebaseManager][{}] Was not possible to Log Ad Paid ", p_handler);
    try {
        const PaidImpression impression(p_adValue, GetAdUnitID(p_adType),
                                        p_responseInfo().GetMediationAdapterClassName());
        // A failed event is logged and the handler carries on: the revenue still counts.
        CaughtAndLogged(failed + "Impression Event. Exception: ",
                        [&] { impression.SendImpression(p_handler); });
        // Relaxed order is enough here, because the release store of the flag below publishes the
        // value to Update, which takes the flag with acquire order before reading it.
        p_revenue.store(impression.Revenue(), std::memory_order_relaxed);
        CaughtAndLogged(failed + "Real Event. Exception: ", [&] { impression.SendReal(p_handler); });
        p_flag.store(true, std::memory_order_release);
        spdlog::debug("{}", p_lastLine);
    } catch (const std::exception& e) {
        // Nothing may escape into the SDK's thread.
        spdlog::error("[Admob][{}] Paid event not handled. Exception: {}", p_handler, e.what());
    } catch (...) {
        spdlog::error("[Admob][{}] Paid event not handled. Exception: unknown error", p_handler);
    }
}

void AdmobManager::HandleInterstitialAdPaidEvent(engine::FullScreenAd& p_sender,
                                                 const engine::AdValue& p_adValue) {
    // An error ends the handler: no revenue, no flag. It is caught here, at the edge, since
    // nothing may escape into the SDK's thread.
    try {
        const PaidImpression impression(p_adValue, GetAdUnitID(E_AdType::interstitial),
                                        p_sender.GetResponseInfo().GetMediationAdapterClassName());
        // Not wrapped in CaughtAndLogged, unlike the shared path: if this throws, the revenue is
        // not stored. If SendReal throws, the revenue is already stored but the flag stays down,
        // so Update does not react to the payment.
        impression.SendImpression(nullptr);
        _interstitialAdRevenue.store(impression.Revenue(), std::memory_order_relaxed);
        impression.SendReal(nullptr);
        _onInterstitialAdPaidEvent.store(true, std::memory_order_release);
    } catch (const std::exception& e) {
        spdlog::error("[Admob][HandleInterstitialAdPaidEvent] Paid event not handled. Exception: {}",
                      e.what());
    } catch (...) {
        spdlog::error(
            "[Admob][HandleInterstitialAdPaidEvent] Paid event not handled. Exception: unknown error");
    }
}

double AdmobManager::BannerAdRevenueSum() const {
    return static_cast<double>(engine::PlayerPrefs::GetFloat(BANNER_AD_REVENUE_SUM, 0.0f));
}

void AdmobManager::BannerAdRevenueSum(double p_value) {
    // The preference is a float, so the sum is rounded to about seven significant digits at each
    // write, although callers add in double.
    engine::PlayerPrefs::SetFloat(BANNER_AD_REVENUE_SUM, static_cast<float>(p_value));
}

// --- Per-frame step ---------------------------------------------------------------------

void AdmobManager::Update() {
    // A flag is taken (read and cleared at once) before its value is read, so a callback
    // raising it again meanwhile is handled on the next frame, not lost.
    auto taken = [](std::atomic<bool>& p_flag) { return p_flag.exchange(false, std::memory_order_acq_rel); };

    if (taken(_onBannerAdLoaded)) {
        // The banner may have been dropped between the callback and this frame; listeners then get
        // a height of 0.
        const float height = _bannerAd ? _bannerAd->GetHeightInPixels() : 0.0f;
        OnBannerLoaded.Raise(height);
        spdlog::debug("[Admob] Banner Loaded succesfuly {}", height);
    }
    if (taken(_onBannerAdFailedToLoad)) {
        // Emptying _bannerAd also lets the next ActivateBannerAd(true) request a new banner
        // instead of showing the failed one. No retry is scheduled here. The height of 0 tells
        // listeners that no banner takes up space.
        ForgetBanner();
        OnBannerLoaded.Raise(0.0f);
        spdlog::debug("[Admob] Failed To Receive Banner Ad  --  ERROR: {}", ErrorMessage());
    }
    if (taken(_onBannerAdOpened)) {
        spdlog::debug("[Admob] Banner Opened");
    }
    if (taken(_onBannerAdClosed)) {
        spdlog::debug("[Admob] Banner Closed");
    }
    if (taken(_onBannerPaidEvent)) {
        // Adds the latest payment to the stored sum: with 0.02 stored and a payment of 0.01, the
        // preference becomes about 0.03.
        BannerAdRevenueSum(BannerAdRevenueSum() + _bannerAdRevenue.load(std::memory_order_relaxed));
    }

    if (taken(_onInterstitialAdLoaded)) {
        // A successful load gives the next ad its full ten retries again and stops a retry that is
        // still waiting, which would otherwise throw away the ad just loaded.
        _interstitialLoadRetry = 0;
        engine::Tasks::KillByTag(RETRY_INTERSTITIAL_TAG);
        spdlog::debug("[Admob] Interstitial Loaded succesfuly");
    }
    if (taken(_onInterstitialAdFailedToLoad)) {
        // A new failure restarts the five-second wait instead of adding a second one, so at most
        // one interstitial retry is pending through this handle.
        _interstitialLoadRetryHandle.Start(
            engine::StartRule::KillRunning, &gameObject(), [this] { return C_InterstitialLoadRetry(); },
            RETRY_INTERSTITIAL_TAG);
        spdlog::debug("[Admob] Failed To Receive Interstitial Ad  --  ERROR: {}", ErrorMessage());
    }
    // Tested before the close and the failure, so if an ad opens and closes within one frame the
    // audio is muted first and ends unmuted.
    if (taken(_onInterstitialAdOpened)) {
        MuteMasterAudio(true);
        spdlog::debug("[Admob] Interstitial Opened");
    }
    if (taken(_onInterstitialAdClosed)) {
        InterstitialAdClosedProcess();
        spdlog::debug("[Admob] Interstitial Closed");
    }
    if (taken(_onInterstitialAdFailedToShow)) {
        spdlog::debug("[Admob] Interstitial Failed to Show");
        // The player's flow goes on as if the ad had closed, and the next one loads.
        RunInterstitialAfterCloseAction();
        MuteMasterAudio(false);
        s_isAdBeingShown = false;
        RequestInterstitialAd();
    }
    if (taken(_onInterstitialAdPaidEvent)) {
        // A paid full-screen ad starts the banner sum afresh. The sum therefore holds the banner
        // payments handled since the last interstitial or rewarded payment.
        BannerAdRevenueSum(0.0);
    }

    if (taken(_onRewardedAdLoaded)) {
        _rewardedLoadRetry = 0;
        engine::Tasks::KillByTag(RETRY_REWARDED_TAG);
        spdlog::debug("[Admob] Rewarded Ad Loaded succesfuly");
    }
    if (taken(_onRewardedAdFailedToLoad)) {
        RewardedAdLoadRetry();
        spdlog::debug("[Admob] Failed To Receive Rewarded Ad  --  ERROR: {}", ErrorMessage());
    }
    if (taken(_onRewardedAdOpened)) {
        MuteMasterAudio(true);
        spdlog::debug("[Admob] Rewarded Ad Opened");
    }
    if (taken(_onRewardedAdFailedToShow)) {
        spdlog::debug("[Admob] Rewarded Ad Failed To Show  --  ERROR: {}", ErrorMessage());
        // Nothing was watched, so nothing is paid; the next one loads.
        _rewardedAdEarnedRewardAction = nullptr;
        MuteMasterAudio(false);
        s_isAdBeingShown = false;
        RequestRewardedAd();
    }
    if (taken(_onRewardedAdClosed)) {
        // Starts the cleanup as a task rather than doing it here, because the reward flag is taken
        // further down and the SDK may report the reward slightly after the close.
        engine::Tasks::Start(C_UserEarnedReward(), &gameObject());
        spdlog::debug("[Admob] Rewarded Ad Closed {}", TrueFalse(_hasUserEarnedReward));
    }
    if (taken(_onUserEarnReward)) {
        // Remembered until C_UserEarnedReward reads it, since the reward may be reported before or
        // after the close.
        _hasUserEarnedReward = true;
        spdlog::debug("[Admob] Rewarded Ad Claimed {}", TrueFalse(true));
    }
    if (taken(_onRewardedAdPaidEvent)) {
        BannerAdRevenueSum(0.0);
    }
}

// --- Load retries -----------------------------------------------------------------------

engine::Task AdmobManager::C_InterstitialLoadRetry() {
    // The counter goes up after each wait and returns to 0 only on a successful load. Ten failures
    // in a row thus lead to ten retries, at least 50 seconds of waiting in all, and the next
    // failure ends the series. IsInterstitialAdAvailable() can still ask for a new ad after that.
    if (_interstitialLoadRetry < MAX_LOAD_RETRIES) {
        co_await engine::WaitForSeconds{5.0};
        ++_interstitialLoadRetry;
        RequestInterstitialAd();
    }
}

void AdmobManager::RewardedAdLoadRetry() {
    _rewardedLoadRetryHandle.Start(
        engine::StartRule::KillRunning, &gameObject(), [this] { return C_RewardedLoadRetry(); },
        RETRY_REWARDED_TAG);
}

engine::Task AdmobManager::C_RewardedLoadRetry() {
    // Same scheme as for interstitials with a shorter wait: ten retries take at least 30 seconds.
    // Once they are used up, a call to ShowRewardedAd still leads to a new request through
    // C_UserEarnedReward.
    if (_rewardedLoadRetry < MAX_LOAD_RETRIES) {
        co_await engine::WaitForSeconds{3.0};
        ++_rewardedLoadRetry;
        RequestRewardedAd();
    }
}

// --- Interstitial -----------------------------------------------------------------------

bool AdmobManager::IsInterstitialAdAvailable() {
    if (IsAdBeingShown() || !_interstitialAd || CurrentLevel() <= 1) {
        return false;
    }
    if (!_interstitialAd->IsLoaded()) {
        // The question has a side effect: an ad that is not loaded is replaced by a fresh request,
        // and the caller is told no for now.
        RequestInterstitialAd();
        return false;
    }
    // With nothing stored yet, the minimum date-time is used, so the first interstitial is not
    // held back by pacing.
    const std::string text = engine::PlayerPrefs::GetString(
        INTERSTITIAL_AD_DATE_TIME, engine::DateTimeText::FormatInvariant(engine::DateTimeText::MinValue()));
    if (auto parsed = engine::DateTimeText::ParseInvariant(text)) {
        _cachedInterstitialDateTime = *parsed;
    } else {
        // A damaged preference must not break the button that asked.
        spdlog::error("[Admob] {} \"{}\" is not a date-time; the minimum date-time is used",
                      INTERSTITIAL_AD_DATE_TIME, text);
        _cachedInterstitialDateTime = engine::DateTimeText::MinValue();
    }
    const auto now = std::chrono::floor<std::chrono::seconds>(engine::WallClock::UtcNow());
    // Both times are whole seconds. After a show request at 12:00:00, a check at 12:00:59 gives 59
    // and fails, and one at 12:01:00 gives 60 and passes.
    const std::chrono::duration<double> since = now - _cachedInterstitialDateTime;
    return since.count() >= INTERSTITIAL_PACING_SECONDS;
}

// The caller's flow continues either way: without an available ad the action runs at once, before
// this method returns, and otherwise after the close or a failed show. An empty action is
// accepted.
void AdmobManager::ShowInterstitialAdIfAvailable(std::function<void()> p_afterCloseAction) {
    if (IsInterstitialAdAvailable()) {
        ShowInterstitialAd(std::move(p_afterCloseAction));
    } else if (p_afterCloseAction) {
        p_afterCloseAction();
    }
}

void AdmobManager::ShowInterstitialAd(std::function<void()> p_afterCloseAction) {
    // Pacing counts from the show request, not from the close.
    const auto now = std::chrono::floor<std::chrono::seconds>(engine::WallClock::UtcNow());
    engine::PlayerPrefs::SetString(INTERSTITIAL_AD_DATE_TIME, engine::DateTimeText::FormatInvariant(now));
    // Each request keeps its own action, so that a second request within the delay cannot
    // drop the first one's.
    engine::Tasks::DelayedCall(
        0.5,
        [this, action = std::move(p_afterCloseAction)]() mutable {
            // Checked again because the ad may have been replaced during the half-second delay. If
            // it is not ready, the action runs straight away, so the player is not left waiting
            // for a close that will not come.
            if (_interstitialAd && _interstitialAd->IsLoaded()) {
                _interstitialAfterCloseAction = std::move(action);
                // Hides the banner and cancels a pending banner request, so neither appears during
                // the full-screen ad. Nothing in the close handling shows it again; that takes
                // another ActivateBannerAd(true) or EnableBanner(true).
                ActivateBannerAd(false);
                s_isAdBeingShown = true;
                _interstitialAd->Show();
            } else if (action) {
                action();
            }
        },
        &gameObject());
}

void AdmobManager::RunInterstitialAfterCloseAction() {
    // Taken, so that it runs once even when the SDK reports both a close and a failure.
    if (auto action = std::exchange(_interstitialAfterCloseAction, nullptr)) {
        action();
    }
}

void AdmobManager::InterstitialAdClosedProcess() {
    // Runs while s_isAdBeingShown is still true, so code called by the action sees the ad as not
    // yet finished. The flag is lowered before the next ad is requested.
    RunInterstitialAfterCloseAction();
    MuteMasterAudio(false);
    s_isAdBeingShown = false;
    RequestInterstitialAd();
}

// --- Rewarded ---------------------------------------------------------------------------

bool AdmobManager::IsRewardedAdAvailable() const {
    return _rewardedAdMain && _rewardedAdMain->IsLoaded();
}

void AdmobManager::ShowRewardedAd(std::function<void()> p_earnedRewardAction) {
    // A second call within the half-second delay is ignored together with its action, so a double
    // tap shows one ad and keeps the first action.
    if (_rewardedRequested) {
        return;
    }
    _rewardedRequested = true;
    _rewardedAdEarnedRewardAction = std::move(p_earnedRewardAction);
    engine::Tasks::DelayedCall(
        0.5,
        [this] {
            // Lowered before the ad is checked, so that both outcomes allow a new request
            // afterwards.
            _rewardedRequested = false;
            if (_rewardedAdMain && _rewardedAdMain->IsLoaded()) {
                ActivateBannerAd(false);
                s_isAdBeingShown = true;
                spdlog::debug("[AdmobManager] Showing Rewarded Ad");
                _rewardedAdMain->Show();
            } else {
                // Without a loaded ad, the same task as after a close is used: it requests a new
                // ad and runs the action only if a reward has been recorded.
                engine::Tasks::Start(C_UserEarnedReward(), &gameObject());
            }
        },
        &gameObject());
}

// Finishes a rewarded show. It waits a frame and half a second, restores the audio, requests the
// next ad, pays a recorded reward, and lowers s_isAdBeingShown 1.5 seconds later, about two
// seconds after it started.
engine::Task AdmobManager::C_UserEarnedReward() {
    // Gives Update time to take a reward flag raised together with the close or shortly after it.
    // Reading _hasUserEarnedReward at once could miss a reward that was earned.
    co_await engine::NextFrame{};
    co_await engine::WaitForSeconds{0.5};
    spdlog::debug("[AdmobManager] [HandleOnRewardedAdClosed] After 0.5 seconds");
    MuteMasterAudio(false);
    RequestRewardedAd();
    if (_hasUserEarnedReward) {
        // Works on a copy, so an action that calls ShowRewardedAd and replaces the member does not
        // destroy the function while it is running.
        if (auto action = _rewardedAdEarnedRewardAction) {
            action();
        }
        // Reset so that one reward pays once; the next show has to earn its own.
        _hasUserEarnedReward = false;
    } else {
        spdlog::debug("[AdmobManager] [HandleOnRewardedAdClosed] Ad was closed but no reward here");
    }
    co_await engine::WaitForSeconds{1.5};
    s_isAdBeingShown = false;
}

// --- Banner -----------------------------------------------------------------------------

bool AdmobManager::IsBannerAdAvailable() const {
    // Tells whether banners are allowed, not whether one is loaded: the player is past level 1 and
    // the SDK has finished initializing.
    return CurrentLevel() > 1 && IsAdmobLoaded();
}

void AdmobManager::ActivateBannerAd(bool p_state) {
    if (p_state) {
        if (_bannerAd) {
            _bannerAd->Show();
        } else {
            // KeepRunning lets repeated calls during the two-second wait share one pending request
            // instead of starting the wait again.
            _bannerAdShowHandle.Start(engine::StartRule::KeepRunning, &gameObject(),
                                      [this] { return C_ShowAdBanner(); });
        }
    } else {
        // Stops a request that is still waiting; otherwise a banner could be loaded up to two
        // seconds after it was turned off.
        _bannerAdShowHandle.Kill();
        if (_bannerAd) {
            _bannerAd->Hide();
        }
    }
}

engine::Task AdmobManager::C_ShowAdBanner() {
    co_await engine::WaitForSeconds{2.0};
    RequestBannerAd();
}

void AdmobManager::EnableBanner(bool p_enable) {
    // Turning off works at any time, while turning on depends on IsBannerAdAvailable(). At level
    // 1, a call with true changes nothing.
    if (!p_enable) {
        ActivateBannerAd(false);
    } else if (IsBannerAdAvailable()) {
        ActivateBannerAd(true);
    }
}

void AdmobManager::KillBannerActivationHandle() {
    _bannerAdShowHandle.Kill();
}

float AdmobManager::BannerHeight() const {
    // Before a banner exists, the default of 150 stands in, so a layout can reserve space for it
    // in advance.
    return _bannerAd ? _bannerAd->GetHeightInPixels() : DEFAULT_BANNER_HEIGHT;
}

} // namespace Tessory::Managers
