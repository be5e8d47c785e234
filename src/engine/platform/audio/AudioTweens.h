#pragma once

#include "platform/scene/Tween.h"

namespace engine {

class AudioSource;

namespace tween {
// The source's volume; the tween stops silently when the source's object is destroyed.
Tween Volume(AudioSource& p_source, float p_to, float p_duration);
} // namespace tween

} // namespace engine
