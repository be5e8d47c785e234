/*
 * Carries interstitial and rewarded ads through load, show and close with one template. LoadAd
 * starts a delay, FinishLoad sets _loaded, and Show uses that up to create a view, which reports
 * back through callbacks for the close tap and the reward. Each successful load therefore allows
 * one attempt to show. Scene work and state changes stay on the main thread, while the worker
 * reads only the atomic _destroyed flag and the mutex-guarded response.
 */
#include "platform/sdk/HouseAdsFullScreenAd.h"

#include "platform/io/MainThread.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/sdk/HouseAdsFullScreenView.h"
#include "platform/sdk/HouseAdsNetwork.h"

namespace engine {

template <typename Base>
HouseAdsFullScreenAd<Base>::HouseAdsFullScreenAd(std::shared_ptr<HouseAdsNetwork> p_network,
                                                 std::string p_adUnitId)
    : _network(std::move(p_network)), _adUnitId(std::move(p_adUnitId)) {}

// NOTE: may run on the SDK thread when a callback held the last reference, so it never
// touches objects of the scene; a view left behind removes itself on its next frame.
template <typename Base>
HouseAdsFullScreenAd<Base>::~HouseAdsFullScreenAd() = default;

template <typename Base>
template <typename Fn>
void HouseAdsFullScreenAd<Base>::DeliverOnSdkThread(Fn p_raise) {
    // A weak reference lets the ad die while events are queued. If the owner lets go during a
    // callback, self is the last reference and the destructor runs on this worker.
    _network->Worker().Post([weak = this->weak_from_this(), raise = std::move(p_raise)] {
        if (auto self = weak.lock(); self && !self->_destroyed.load(std::memory_order_acquire)) {
            raise(*self);
        }
    });
}

template <typename Base>
void HouseAdsFullScreenAd<Base>::LoadAd(const AdRequest&) {
    if (_destroyed) {
        return;
    }
    // A new request replaces one still in flight.
    const int generation = ++_generation;
    Tasks::DelayedCall(_network->Config().loadSeconds, [weak = this->weak_from_this(), generation] {
        if (auto self = weak.lock()) {
            self->FinishLoad(generation);
        }
    });
}

template <typename Base>
void HouseAdsFullScreenAd<Base>::FinishLoad(int p_generation) {
    // A superseded request or a destroyed ad ends here, before the network is asked for a fill, so
    // it neither changes _loaded nor raises an event.
    if (_destroyed || p_generation != _generation) {
        return;
    }
    if (!_network->NextLoadSucceeds(_adUnitId)) {
        DeliverOnSdkThread([](HouseAdsFullScreenAd& p_ad) {
            p_ad.OnAdFailedToLoad.Raise(AdError{3, "No fill."});
        });
        return;
    }
    {
        std::lock_guard lock(_responseMutex);
        _responseInfo = {_network->NextResponseId(), _network->Config().adapterClassName};
    }
    // Set before the event is queued, so a listener that calls Show from OnAdLoaded finds the ad
    // ready.
    _loaded = true;
    if constexpr (REWARDED) {
        MainThread::Post([weak = this->weak_from_this()] {
            // Destroy may run between the post and this call, so the flag is tested again.
            if (auto self = weak.lock(); self && !self->_destroyed) {
                self->OnAdLoaded.Raise();
            }
        });
    } else {
        DeliverOnSdkThread([](HouseAdsFullScreenAd& p_ad) { p_ad.OnAdLoaded.Raise(); });
    }
}

template <typename Base>
bool HouseAdsFullScreenAd<Base>::IsLoaded() const {
    return _loaded && !_destroyed;
}

// A view destroyed by other means leaves _view set but its token expired, and counts as not
// showing.
template <typename Base>
bool HouseAdsFullScreenAd<Base>::IsShowing() const {
    return _view != nullptr && !_viewLife.expired();
}

template <typename Base>
void HouseAdsFullScreenAd<Base>::Show() {
    if (_destroyed) {
        return;
    }
    // A refusal leaves _loaded untouched: an ad loaded again while its previous view is still up
    // can be shown once that view closes.
    if (!_loaded || IsShowing()) {
        DeliverOnSdkThread([](HouseAdsFullScreenAd& p_ad) {
            const AdError error{4, "The ad is not ready to be shown."};
            // The error lives on this lambda's stack, so a listener must copy what it needs before
            // returning.
            p_ad.OnAdFailedToShow.Raise(&error);
        });
        return;
    }
    // An ad is shown once; a new one must be loaded for the next show.
    _loaded = false;
    const HouseAdsConfig& config = _network->Config();
    // Checked after _loaded is cleared, so a failed show uses up the ad too and a new load is
    // needed.
    if (config.failToShow) {
        DeliverOnSdkThread([](HouseAdsFullScreenAd& p_ad) {
            const AdError error{1, "The ad could not be shown."};
            p_ad.OnAdFailedToShow.Raise(&error);
        });
        return;
    }
    HouseAdsFullScreenView::Options options;
    options.rewarded = REWARDED;
    options.closeButtonSeconds = config.closeButtonSeconds;
    options.rewardedSeconds = config.rewardedSeconds;
    options.sortOrder = HouseAdsNetwork::FULL_SCREEN_SORT_ORDER;
    // The view watches this weak reference and removes itself once the ad is gone. A strong
    // reference here or in the callbacks below would keep the ad alive for as long as its view
    // exists, and that cleanup would never happen.
    options.owner = this->weak_from_this();
    options.onCloseTapped = [weak = this->weak_from_this()] {
        if (auto self = weak.lock()) {
            self->CloseTapped();
        }
    };
    if constexpr (REWARDED) {
        options.onRewardEarned = [weak = this->weak_from_this()] {
            if (auto self = weak.lock()) {
                self->DeliverOnSdkThread([](HouseAdsFullScreenAd& p_ad) {
                    p_ad.OnUserEarnedReward.Raise(Reward{"coins", 1});
                });
            }
        };
    }
    HouseAdsFullScreenView& view = HouseAdsFullScreenView::Create(std::move(options));
    _view = &view.gameObject();
    _viewLife = _view->LifeToken();

    const AdValue value{REWARDED ? config.rewardedMicros : config.interstitialMicros, config.currencyCode,
                        config.precision};
    DeliverOnSdkThread([](HouseAdsFullScreenAd& p_ad) { p_ad.OnAdOpening.Raise(); });
    DeliverOnSdkThread([value](HouseAdsFullScreenAd& p_ad) { p_ad.OnPaidEvent.Raise(value); });
}

template <typename Base>
void HouseAdsFullScreenAd<Base>::CloseTapped() {
    if (_destroyed || !IsShowing()) {
        return;
    }
    // The view is forgotten before OnAdClosed is queued, so a listener reacting to the close finds
    // IsShowing() false and can load and show again.
    RemoveView();
    DeliverOnSdkThread([](HouseAdsFullScreenAd& p_ad) { p_ad.OnAdClosed.Raise(); });
}

template <typename Base>
void HouseAdsFullScreenAd<Base>::RemoveView() {
    if (IsShowing()) {
        GameObject::Destroy(*_view);
    }
    _view = nullptr;
    _viewLife.reset();
}

template <typename Base>
void HouseAdsFullScreenAd<Base>::Destroy() {
    _destroyed.store(true, std::memory_order_release);
    _loaded = false;
    // Makes a load still waiting in DelayedCall out of date.
    ++_generation;
    RemoveView();
}

template <typename Base>
ResponseInfo HouseAdsFullScreenAd<Base>::GetResponseInfo() const {
    std::lock_guard lock(_responseMutex);
    return _responseInfo;
}

// The member templates are defined in this source file, so other sources can link only against the
// two bases instantiated here.
template class HouseAdsFullScreenAd<InterstitialAd>;
template class HouseAdsFullScreenAd<RewardedAd>;

} // namespace engine
