/*
 * Draws a full-screen house ad on its own canvas and runs its clock. Create builds the object
 * tree, puts the view component on the root and refreshes it once; Update then repeats Refresh
 * while the owning ad lives. Refresh derives everything from the game time since _shownAt: when an
 * interstitial's close button appears, or a rewarded ad's countdown and its single reward. A close
 * tap is only reported through the options; removing the view is left to the owner.
 */
#include "platform/sdk/HouseAdsFullScreenView.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Wakeups.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {
// Game time is a sum of frame deltas; without a tolerance a 3 s wait would end a frame late.
constexpr double TIME_EPSILON = 1e-6;

Text& Label(GameObject& p_parent, const char* p_name, std::string p_text, float p_size, Color p_color) {
    GameObject& object = GameObject::Create(p_name, &p_parent);
    auto& text = object.AddComponent<Text>();
    text.text = std::move(p_text);
    text.fontSize = p_size;
    text.color = p_color;
    return text;
}
} // namespace

HouseAdsFullScreenView& HouseAdsFullScreenView::Create(Options p_options) {
    // Copied out because p_options is moved into the view below, before the last use of this flag.
    const bool rewarded = p_options.rewarded;
    GameObject& root = GameObject::Create(rewarded ? "HouseAdsRewarded" : "HouseAdsInterstitial");
    GameObject::DontDestroyOnLoad(root);
    root.Rect().Stretch();
    root.AddComponent<Canvas>().sortOrder = p_options.sortOrder;
    root.AddComponent<CanvasScaler>();
    root.AddComponent<GraphicRaycaster>();

    // The backdrop takes every tap that misses the close button.
    GameObject& backdrop = GameObject::Create("Backdrop", &root);
    backdrop.Rect().Stretch();
    backdrop.AddComponent<Image>().color = Color::FromHex(0x14213D);

    GameObject& card = GameObject::Create("Card", &root);
    card.Rect().Place({0.5f, 0.5f}, {0, 0}, {880, 1240});
    auto& cardImage = card.AddComponent<Image>();
    cardImage.shape = Image::Shape::RoundedRectangle;
    cardImage.cornerRadius = 48;
    cardImage.color = Color::FromHex(rewarded ? 0x2A9D8F : 0xE9C46A);
    // Taps on the card fall through to the backdrop behind it.
    cardImage.raycastTarget = false;

    Text& tag = Label(card, "AdLabel", "Ad", 40, Color::FromHex(0x14213D));
    tag.gameObject().Rect().Place({0, 1}, {90, -60}, {120, 60});
    Text& headline =
        Label(card, "Headline", rewarded ? "Watch to the end for your reward" : "A new word every day", 72,
              Color::FromHex(0x14213D));
    headline.gameObject().Rect().Place({0.5f, 0.5f}, {0, 220}, {760, 300});
    Text& body =
        Label(card, "Body", "Five letters, six tries, one hidden word.", 44, Color::FromHex(0x264653));
    body.gameObject().Rect().Place({0.5f, 0.5f}, {0, -20}, {760, 160});

    GameObject& closeButton = GameObject::Create(CLOSE_BUTTON_NAME, &root);
    closeButton.Rect().Place({1, 1}, {-110, -150}, {120, 120});
    auto& closeImage = closeButton.AddComponent<Image>();
    closeImage.shape = Image::Shape::Circle;
    closeImage.color = Color::FromHex(0xFFFFFF, 0.9f);
    auto& button = closeButton.AddComponent<Button>();
    button.targetGraphic = &closeImage;
    Text& cross = Label(closeButton, "Label", "\u00D7", 80, Color::FromHex(0x14213D));
    cross.gameObject().Rect().Stretch();

    auto& view = root.AddComponent<HouseAdsFullScreenView>();
    view._options = std::move(p_options);
    view._shownAt = Time::time();
    view._closeButton = &closeButton;
    if (rewarded) {
        view._countdown = &Label(card, "Countdown", "", 60, Color::FromHex(0xFFFFFF));
        view._countdown->gameObject().Rect().Place({0.5f, 0}, {0, 200}, {760, 120});
    }
    // The view sits on the root above this button, so the captured reference relies on both being
    // destroyed together.
    button.AddListener([&view] {
        if (view._closed) {
            return;
        }
        // Set before the callback, which may destroy this view. It also keeps a second tap from
        // being reported while the object still exists.
        view._closed = true;
        if (view._options.onCloseTapped) {
            view._options.onCloseTapped();
        }
    });
    // Sets the right picture before the first Update: the close button hidden, or the countdown
    // filled in. It needs _closeButton and _countdown assigned already. With rewardedSeconds at 0,
    // the reward callback fires here, before the caller has received the view.
    view.Refresh();
    return view;
}

void HouseAdsFullScreenView::Update() {
    // The ad's destructor may run on the SDK thread and leaves the scene alone, so an orphaned
    // view has to remove itself here.
    if (_options.owner.expired()) {
        GameObject::Destroy(gameObject());
        return;
    }
    Refresh();
}

void HouseAdsFullScreenView::Refresh() {
    const double elapsed = Time::time() - _shownAt + TIME_EPSILON;
    // The picture changes with the clock alone: the loop must wake for the next change
    // even when nothing else happens.
    if (!_options.rewarded) {
        // With the default of 3 seconds, the button is hidden and a wakeup is set for _shownAt +
        // 3; the refresh at that time shows it and asks for no more wakeups.
        const bool shown = elapsed >= _options.closeButtonSeconds;
        _closeButton->SetActive(shown);
        if (!shown) {
            Wakeups::At(_shownAt + _options.closeButtonSeconds);
        }
        return;
    }
    // The flag limits the reward to one per view. A rewarded ad's close button is not hidden while
    // it counts, so a viewer can leave early; the view then goes away before this point and
    // nothing is earned.
    if (!_rewardGranted && elapsed >= _options.rewardedSeconds) {
        _rewardGranted = true;
        if (_options.onRewardEarned) {
            _options.onRewardEarned();
        }
    }
    if (_rewardGranted) {
        _countdown->text = "Reward granted";
    } else {
        // With 15 seconds to watch, the first refresh gives ceil(14.999999) = 15 and wakes at
        // _shownAt + 15 - 14, one second in. There ceil(13.999999) gives 14, and so on down to 1,
        // whose wakeup falls on the reward at 15. Elapsed is below rewardedSeconds in this branch,
        // so left is at least 1 and the text never shows 0.
        const int left = static_cast<int>(std::ceil(_options.rewardedSeconds - elapsed));
        _countdown->text = fmt::format("Reward in {}", left);
        // The next whole second down, the last one being the reward itself.
        Wakeups::At(_shownAt + _options.rewardedSeconds - static_cast<double>(left - 1));
    }
}

} // namespace engine
