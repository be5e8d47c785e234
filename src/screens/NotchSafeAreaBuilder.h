#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Utility {

class NotchSafeArea;

inline constexpr const char* SAFE_AREA_CONTAINER_NAME = "SafeArea";

// A "SafeArea" object that fills p_masterCanvas until the safe area is applied on its first
// frame; content that must stay clear of a notch goes under it. The canvas's scaler (if any)
// becomes the master scaler.
NotchSafeArea& BuildNotchSafeArea(engine::GameObject& p_masterCanvas);

} // namespace Tessory::Utility
