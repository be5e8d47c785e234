#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Singleton.h"
#include "platform/scene/Vector.h"

namespace engine {
class CanvasScaler;
}

namespace Tessory::Utility {

// Fits its own rectangle, the container of the interface, to the device's safe area once at
// creation, so that nothing is drawn under a notch or rounded corners.
class NotchSafeArea : public engine::Component, public engine::Singleton<NotchSafeArea> {
public:
    // Desktop simulation of a notch: insets in canvas units of the reference resolution,
    // taken off the platform's safe area.
    static constexpr const char* SAFE_AREA_TOP_SETTING = "FIVEFOLD_SAFE_AREA_TOP";
    static constexpr const char* SAFE_AREA_BOTTOM_SETTING = "FIVEFOLD_SAFE_AREA_BOTTOM";
    static constexpr const char* SAFE_AREA_LEFT_SETTING = "FIVEFOLD_SAFE_AREA_LEFT";
    static constexpr const char* SAFE_AREA_RIGHT_SETTING = "FIVEFOLD_SAFE_AREA_RIGHT";
    // On iOS the container reaches this far (pixels) above the safe area's top.
    static constexpr engine::Vec2 IOS_TOP_MENU_OFFSET{0, 20};

    engine::CanvasScaler* masterCanvasScaler = nullptr;

    // Whether the game runs on an iOS device; tests may set it.
    static inline bool isIosDevice =
#if defined(__APPLE__) && defined(__ENVIRONMENT_IPHONE_OS_VERSION_MIN_REQUIRED__)
        true;
#else
        false;
#endif

    void CheckDeviceSafeArea();
    // The platform's safe area in screen pixels, with the simulated notch taken off.
    engine::Rect GetDeviceSafeArea() const;
    void ApplySafeArea(engine::Rect p_safeAreaRect);

    // Canvas units of the master scaler's reference resolution: the bottom and left insets,
    // and the positions of the container's top and right edges from the bottom and left.
    static float BottomSize();
    static float TopSize();
    static float LeftSize();
    static float RightSize();

    float bottomSize() const;
    float topSize() const;
    float leftSize() const;
    float rightSize() const;

private:
    void Awake() override;
    void OnDestroy() override;
    engine::Vec2 ReferenceResolution() const;

    engine::RectTransform* _safeAreaContainerRect = nullptr;
    engine::Rect _lastSafeArea{0, 0, 0, 0};
    engine::Vec2 topMenuOffset{0, 0};
};

} // namespace Tessory::Utility
