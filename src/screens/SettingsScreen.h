#pragma once

#include <string>
#include <vector>

#include "screens/ScreenBase.h"

class MultiTargetButton;

namespace engine {
class GameObject;
class Image;
class Text;
} // namespace engine

namespace Tessory::Managers {

// The settings pop-up: the switches of GameSettings, which act at once and are remembered,
// the game's version and the licences of its word lists and font. It also applies the remembered
// music and sound switches when the play scene starts.
class SettingsScreen : public ScreenBase {
public:
    // Every switch's subtitle, in one size that its row has room for.
    static constexpr float SUBTITLE_SIZE = 27;
    static constexpr const char* HARD_MODE_REFUSED = "Hard mode can only change before the first guess";

    // One switch as the builder makes it: its button, the track that shows its colour and
    // the ON/OFF caption.
    struct Toggle {
        const char* key = nullptr;
        MultiTargetButton* button = nullptr;
        engine::Image* track = nullptr;
        engine::GameObject* knob = nullptr;
        engine::Text* stateLabel = nullptr;
    };
    std::vector<Toggle> toggles;

    void ShowScreen(bool p_Open) override;
    // Flips the switch stored under the key; throws std::invalid_argument for a key that is
    // not one of GameSettings'.
    void ToggleButton(const char* p_key);
    void CloseSettingsButton();

    // Whether a row of an unfinished board (the level's or the daily puzzle's) has been
    // judged: then hard mode stays as it is, so that no board mixes the two rules.
    static bool IsAnyRowJudged();

    // Opens the pop-up over whatever screen is on top.
    static void Open();

private:
    void Start() override;
    void Refresh();
    static void ApplyMusic(bool p_on);
    static void ApplySounds(bool p_on);
};

} // namespace Tessory::Managers
