/*
 * Adds to the common sound entry the effect type it stands for.
 */
#pragma once

#include "audio/BaseSoundData.h"
#include "audio/E_AudioClipType.h"

namespace Tessory::Managers {

class SoundData : public BaseSoundData {
public:
    E_AudioClipType clipType = E_AudioClipType::None;
};

} // namespace Tessory::Managers
