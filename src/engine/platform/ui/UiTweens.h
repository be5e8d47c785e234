#pragma once

#include "platform/scene/Color.h"
#include "platform/scene/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;

// Tween shortcuts for the user-interface properties the game animates.
namespace tween {
Tween Fade(CanvasGroup& p_group, float p_to, float p_duration);
// The graphic's own colour (images and labels).
Tween ColorTo(Graphic& p_graphic, Color p_to, float p_duration);
Tween Fade(Graphic& p_graphic, float p_to, float p_duration);
// The tint on top of the colour; a new cross-fade replaces the running one. A duration
// of 0 applies at once.
void CrossFadeColor(Graphic& p_graphic, Color p_to, float p_duration);
void CrossFadeAlpha(Graphic& p_graphic, float p_to, float p_duration);
} // namespace tween

} // namespace engine
