#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/scene/Component.h"

namespace engine {

class GameObject;
class Text;

// The on-screen part of a full-screen house ad: a canvas above every other one that takes
// the pointer. An interstitial's close button appears after a few seconds; a rewarded ad
// counts down, grants its reward at zero and can be closed at any time.
class HouseAdsFullScreenView : public Component {
public:
    struct Options {
        bool rewarded = false;
        double closeButtonSeconds = 3.0;
        double rewardedSeconds = 15.0;
        int sortOrder = 30001;
        // The ad the view belongs to; the view removes itself once the ad is gone.
        std::weak_ptr<const void> owner;
        std::function<void()> onCloseTapped;
        std::function<void()> onRewardEarned;
    };

    // Builds the view's objects as a root that survives scene loads.
    static HouseAdsFullScreenView& Create(Options p_options);

    static constexpr const char* CLOSE_BUTTON_NAME = "AdCloseButton";

private:
    void Update() override;
    void Refresh();

    Options _options;
    double _shownAt = 0;
    bool _rewardGranted = false;
    bool _closed = false;
    GameObject* _closeButton = nullptr;
    Text* _countdown = nullptr;
};

} // namespace engine
