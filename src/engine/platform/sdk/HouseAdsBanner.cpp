/*
 * Runs a house banner from load request to tap. LoadAd starts a game-time delay, FinishLoad then
 * asks the network whether the load fills, stores the response, builds the view and queues the
 * events. Scene objects, _hidden and _generation belong to the main thread; the worker that raises
 * the events shares only the atomic _destroyed flag and the mutex-guarded response. Show and Hide
 * may come before the load ends, since BuildView applies the remembered state.
 */
#include "platform/sdk/HouseAdsBanner.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Tasks.h"
#include "platform/sdk/HouseAdsNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace engine {

HouseAdsBanner::HouseAdsBanner(std::shared_ptr<HouseAdsNetwork> p_network, std::string p_adUnitId,
                               AdSize p_size, AdPosition p_position)
    : _network(std::move(p_network)), _adUnitId(std::move(p_adUnitId)), _size(p_size), _position(p_position) {
}

// NOTE: may run on the SDK thread; see HouseAdsFullScreenAd.
HouseAdsBanner::~HouseAdsBanner() = default;

template <typename Fn>
void HouseAdsBanner::DeliverOnSdkThread(Fn p_raise) {
    // The queued task holds only a weak reference, so a pending event does not keep the banner
    // alive. The flag is tested when the task runs, not when it is posted, so events still queued
    // at Destroy are dropped.
    _network->Worker().Post([weak = weak_from_this(), raise = std::move(p_raise)] {
        if (auto self = weak.lock(); self && !self->_destroyed.load(std::memory_order_acquire)) {
            raise(*self);
        }
    });
}

void HouseAdsBanner::LoadAd(const AdRequest&) {
    if (_destroyed) {
        return;
    }
    // Each request takes the next number, and its delayed call finishes only if that number is
    // still current. With two quick calls numbered 1 and 2, the first callback finds 2 and
    // returns, so one result is reported.
    const int generation = ++_generation;
    Tasks::DelayedCall(_network->Config().loadSeconds, [weak = weak_from_this(), generation] {
        if (auto self = weak.lock()) {
            self->FinishLoad(generation);
        }
    });
}

void HouseAdsBanner::FinishLoad(int p_generation) {
    if (_destroyed || p_generation != _generation) {
        return;
    }
    if (!_network->NextLoadSucceeds()) {
        DeliverOnSdkThread([](HouseAdsBanner& p_ad) { p_ad.OnAdFailedToLoad.Raise(AdError{3, "No fill."}); });
        return;
    }
    {
        // Stored before OnAdLoaded is queued, so a listener calling GetResponseInfo on the worker
        // sees this load's response. The lock guards against such a read during the assignment.
        std::lock_guard lock(_responseMutex);
        _responseInfo = {_network->NextResponseId(), _network->Config().adapterClassName};
    }
    BuildView();
    const HouseAdsConfig& config = _network->Config();
    const AdValue value{config.bannerMicros, config.currencyCode, config.precision};
    DeliverOnSdkThread([](HouseAdsBanner& p_ad) { p_ad.OnAdLoaded.Raise(); });
    // A banner that finishes loading while hidden reports no paid event.
    if (!_hidden) {
        DeliverOnSdkThread([value](HouseAdsBanner& p_ad) { p_ad.OnPaidEvent.Raise(value); });
    }
}

void HouseAdsBanner::BuildView() {
    // A reload replaces the earlier strip; otherwise two would lie on top of each other.
    RemoveView();
    GameObject& root = GameObject::Create(VIEW_NAME);
    GameObject::DontDestroyOnLoad(root);
    root.Rect().Stretch();
    root.AddComponent<Canvas>().sortOrder = HouseAdsNetwork::BANNER_SORT_ORDER;
    root.AddComponent<CanvasScaler>();
    root.AddComponent<GraphicRaycaster>();

    // Pixels to canvas units: the canvas is as wide as the reference resolution.
    const float toCanvas = RectTransform::s_rootRect.width / static_cast<float>(std::max(1, Screen::width));
    // For example, a root 1080 units wide on a 540-pixel screen gives a factor of 2, so a 50-pixel
    // banner becomes 100 units high and its label gets font size 40.
    const float height = GetHeightInPixels() * toCanvas;
    const bool top = _position == AdPosition::Top;

    GameObject& strip = GameObject::Create("Banner", &root);
    RectTransform& rect = strip.Rect();
    // Anchors and pivot share one screen edge, y = 1 for the top and 0 for the bottom. The strip
    // thus spans the full width, with no extra from sizeDelta.x = 0, and grows inward from that
    // edge.
    rect.anchorMin = {0, top ? 1.0f : 0.0f};
    rect.anchorMax = {1, top ? 1.0f : 0.0f};
    rect.pivot = {0.5f, top ? 1.0f : 0.0f};
    rect.anchoredPosition = {0, 0};
    rect.sizeDelta = {0, height};
    auto& image = strip.AddComponent<Image>();
    image.color = Color::FromHex(0xF4A261);
    auto& button = strip.AddComponent<Button>();
    button.targetGraphic = &image;
    button.AddListener([weak = weak_from_this()] {
        // A tap opens the advertised page; coming back closes it.
        if (auto self = weak.lock(); self && !self->_destroyed) {
            self->DeliverOnSdkThread([](HouseAdsBanner& p_ad) {
                p_ad.OnAdOpening.Raise();
                p_ad.OnAdClosed.Raise();
            });
        }
    });

    GameObject& labelObject = GameObject::Create("Label", &strip);
    labelObject.Rect().Stretch(8);
    auto& label = labelObject.AddComponent<Text>();
    label.text = "Ad \u00B7 A new word every day";
    label.fontSize = height * 0.4f;
    label.color = Color::FromHex(0x14213D);

    _view = &root;
    _viewLife = root.LifeToken();
    // A Hide made before the load finished still holds here.
    root.SetActive(!_hidden);
}

void HouseAdsBanner::RemoveView() {
    // _view is a raw pointer and does not show whether the object still exists. The life token
    // expires with the object, so it is tested before each use of the pointer.
    if (_view != nullptr && !_viewLife.expired()) {
        GameObject::Destroy(*_view);
    }
    _view = nullptr;
    _viewLife.reset();
}

void HouseAdsBanner::Show() {
    if (_destroyed) {
        return;
    }
    _hidden = false;
    if (_view != nullptr && !_viewLife.expired()) {
        _view->SetActive(true);
    }
}

void HouseAdsBanner::Hide() {
    if (_destroyed) {
        return;
    }
    _hidden = true;
    if (_view != nullptr && !_viewLife.expired()) {
        _view->SetActive(false);
    }
}

void HouseAdsBanner::Destroy() {
    // The release store pairs with the acquire load in DeliverOnSdkThread. It comes before the
    // view is removed, and no later call can revive the banner.
    _destroyed.store(true, std::memory_order_release);
    ++_generation;
    RemoveView();
}

float HouseAdsBanner::GetHeightInPixels() const {
    return _size.HeightInPixels();
}

ResponseInfo HouseAdsBanner::GetResponseInfo() const {
    std::lock_guard lock(_responseMutex);
    return _responseInfo;
}

} // namespace engine
