/*
 * Adds to the common sound entry the music type it stands for.
 */
#pragma once

#include "audio/BaseSoundData.h"
#include "audio/E_MusicClipType.h"

namespace Tessory::Managers {

class MusicData : public BaseSoundData {
public:
    E_MusicClipType clipType = E_MusicClipType::None;
};

} // namespace Tessory::Managers
