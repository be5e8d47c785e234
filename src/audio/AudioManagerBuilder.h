#pragma once

#include <filesystem>

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class AudioManager;

// The editor's set-up of the audio manager: a child "AudioManager" of p_parent with the
// mixer (groups "Music" and "Sfx"), one sound entry per clip type and the background music,
// each effect read from sounds/<member name>.wav in p_assetsDir and the music from
// sounds/Background.ogg (Ogg Vorbis, streamed).
AudioManager& BuildAudioManager(engine::GameObject& p_parent, const std::filesystem::path& p_assetsDir);
// The same, with the streaming-assets folder.
AudioManager& BuildAudioManager(engine::GameObject& p_parent);

} // namespace Tessory::Managers
