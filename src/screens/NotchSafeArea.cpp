/*
 * Turns the device's safe area, less any simulated insets, into anchors for the container of the
 * interface, and reports the container's edges in canvas units. Awake claims the singleton and
 * runs the one check: CheckDeviceSafeArea measures, compares with the last applied area and hands
 * a changed one to ApplySafeArea. The size getters read the anchors back, so they depend on Awake
 * having set the container. Areas are in screen pixels, while settings and getters use canvas
 * units; ReferenceResolution links the two.
 */
#include "screens/NotchSafeArea.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/io/Settings.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Screen.h"

namespace Tessory::Utility {
namespace {
constexpr engine::Vec2 DEFAULT_REFERENCE{1080, 1920};

// A simulated inset in canvas units; a bad value logs and counts as none.
float Inset(const char* p_setting) {
    const double value = engine::Settings::Number(p_setting, 0);
    // The finite test is needed besides the sign test, because NaN compares false with everything
    // and would pass "value < 0".
    if (!std::isfinite(value) || value < 0) {
        spdlog::error("NotchSafeArea: {} must be a number of canvas units, 0 or more; ignored", p_setting);
        return 0;
    }
    return static_cast<float>(value);
}
} // namespace

void NotchSafeArea::Awake() {
    ClaimInstance(this);
    _safeAreaContainerRect = &rectTransform();
    CheckDeviceSafeArea();
}

void NotchSafeArea::OnDestroy() {
    ReleaseInstance();
}

// The size of the canvas in units of the scaler's reference width. With a width of 1080 and a root
// rectangle of 540 by 1200, the height is 1080 * 1200 / 540 = 2400. A root rectangle without a
// width falls back to the plain reference height, which also avoids a division by zero.
engine::Vec2 NotchSafeArea::ReferenceResolution() const {
    // The canvas keeps the scaler's width and grows in height with a tall screen.
    const engine::Vec2 reference =
        masterCanvasScaler != nullptr ? masterCanvasScaler->referenceResolution : DEFAULT_REFERENCE;
    const engine::Rect& canvas = engine::RectTransform::s_rootRect;
    return {reference.x, canvas.width > 0 ? reference.x * canvas.height / canvas.width : reference.y};
}

void NotchSafeArea::CheckDeviceSafeArea() {
    const engine::Rect safeArea = GetDeviceSafeArea();
    // The stored area starts as all zeros and is replaced only when ApplySafeArea gets past its
    // early returns, so an area it turned down is tried again at the next check.
    if (safeArea.x != _lastSafeArea.x || safeArea.y != _lastSafeArea.y ||
        safeArea.width != _lastSafeArea.width || safeArea.height != _lastSafeArea.height) {
        ApplySafeArea(safeArea);
    }
}

engine::Rect NotchSafeArea::GetDeviceSafeArea() const {
    engine::Rect area = engine::Screen::safeArea;
    const float top = Inset(SAFE_AREA_TOP_SETTING);
    const float bottom = Inset(SAFE_AREA_BOTTOM_SETTING);
    const float left = Inset(SAFE_AREA_LEFT_SETTING);
    const float right = Inset(SAFE_AREA_RIGHT_SETTING);
    if (top == 0 && bottom == 0 && left == 0 && right == 0) {
        return area;
    }
    // Canvas units to pixels, as the scaler fits the reference resolution into the screen.
    const engine::Vec2 reference = ReferenceResolution();
    // The smaller ratio wins, so the reference fits in both directions. A 540 by 1200 screen
    // against 1080 by 2400 gives 0.5: a top inset of 100 and a bottom inset of 60 move y up by 30
    // pixels and take 80 off the height.
    const float scale = reference.x > 0 && reference.y > 0
                            ? std::min(static_cast<float>(engine::Screen::width) / reference.x,
                                       static_cast<float>(engine::Screen::height) / reference.y)
                            : 1.0f;
    // Capped at the area's own size, so oversized insets shrink it to zero and never to a negative
    // width or height; the shifts below are capped likewise and keep the origin inside the old
    // area.
    const float insetX = std::min(area.width, (left + right) * scale);
    const float insetY = std::min(area.height, (top + bottom) * scale);
    area.x += std::min(left * scale, insetX);
    area.y += std::min(bottom * scale, insetY);
    area.width -= insetX;
    area.height -= insetY;
    return area;
}

void NotchSafeArea::ApplySafeArea(engine::Rect p_safeAreaRect) {
    const auto screenWidth = static_cast<float>(engine::Screen::width);
    const auto screenHeight = static_cast<float>(engine::Screen::height);
    // A safe area as tall as the screen: the editor's anchors stay.
    if (p_safeAreaRect.height >= screenHeight) {
        return;
    }
    if (screenWidth <= 0 || _safeAreaContainerRect == nullptr) {
        return;
    }
    if (isIosDevice) {
        topMenuOffset = IOS_TOP_MENU_OFFSET;
    }
    _lastSafeArea = p_safeAreaRect;
    // Anchors are fractions of the screen. On a height of 2400, an area with y 60 and height 2240
    // gives a lower anchor of 60 / 2400 = 0.025 and an upper one of 2300 / 2400, or 2320 / 2400
    // with the iOS offset.
    _safeAreaContainerRect->anchorMin = {p_safeAreaRect.x / screenWidth, p_safeAreaRect.y / screenHeight};
    _safeAreaContainerRect->anchorMax = {
        (p_safeAreaRect.x + p_safeAreaRect.width + topMenuOffset.x) / screenWidth,
        (p_safeAreaRect.y + p_safeAreaRect.height + topMenuOffset.y) / screenHeight};
}

// Anchor fraction times canvas height: 0.025 of 2400 is 60 units. The container pointer is not
// checked here, so Awake must have run.
float NotchSafeArea::bottomSize() const {
    return _safeAreaContainerRect->anchorMin.y * ReferenceResolution().y;
}

float NotchSafeArea::leftSize() const {
    return _safeAreaContainerRect->anchorMin.x * ReferenceResolution().x;
}

float NotchSafeArea::topSize() const {
    return _safeAreaContainerRect->anchorMax.y * ReferenceResolution().y;
}

float NotchSafeArea::rightSize() const {
    return _safeAreaContainerRect->anchorMax.x * ReferenceResolution().x;
}

float NotchSafeArea::BottomSize() {
    return Instance() != nullptr ? Instance()->bottomSize() : 0;
}

float NotchSafeArea::TopSize() {
    // Without a container the whole canvas is safe.
    return Instance() != nullptr ? Instance()->topSize() : engine::RectTransform::s_rootRect.height;
}

float NotchSafeArea::LeftSize() {
    return Instance() != nullptr ? Instance()->leftSize() : 0;
}

// With no container there is no scaler to ask, so the right edge is the default reference width,
// 1080.
float NotchSafeArea::RightSize() {
    return Instance() != nullptr ? Instance()->rightSize() : DEFAULT_REFERENCE.x;
}

} // namespace Tessory::Utility
