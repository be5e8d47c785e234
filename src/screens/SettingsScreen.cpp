#include "screens/SettingsScreen.h"

#include <spdlog/spdlog.h>

#include "audio/AudioManager.h"
#include "core/GameSettings.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/BoardManager.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"
#include "screens/Toast.h"

namespace Tessory::Managers {

using Data::GameSettings;

void SettingsScreen::Start() {
    // The play scene has started the music on its first frame; a player who switched it off
    // must not hear it.
    if (!GameSettings::Music()) {
        ApplyMusic(false);
    }
    // This sets a fixed level instead of flipping a state, so it can run for on and off alike.
    ApplySounds(GameSettings::Sounds());
    Refresh();
}

void SettingsScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
    // The redraw on each opening picks up settings changed while the pop-up was closed.
    if (p_Open) {
        Refresh();
    }
}

void SettingsScreen::Open() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        // The manager accepts the same screen twice, so without this test a second tap would queue
        // the pop-up again and it would take two closes to leave it.
        if (!screens->IsScreenAtQueue(E_ScreenName::Settings)) {
            screens->ShowScreen(E_ScreenName::Settings);
        }
    }
}

void SettingsScreen::Refresh() {
    for (const Toggle& toggle : toggles) {
        const bool on = GameSettings::IsOn(toggle.key);
        if (toggle.track != nullptr) {
            toggle.track->color = ScreenTheme::Of(on ? ScreenTheme::TOGGLE_ON : ScreenTheme::TOGGLE_OFF);
        }
        if (toggle.knob != nullptr) {
            toggle.knob->Rect().anchoredPosition = {
                on ? ScreenTheme::TOGGLE_KNOB_X : -ScreenTheme::TOGGLE_KNOB_X, 0};
        }
        if (toggle.stateLabel != nullptr) {
            toggle.stateLabel->text = on ? "ON" : "OFF";
        }
    }
}

bool SettingsScreen::IsAnyRowJudged() {
    return BoardManager::IsAnyRowJudged();
}

void SettingsScreen::ToggleButton(const char* p_key) {
    const Data::SettingEntry& setting = GameSettings::Get(p_key);
    const bool on = !GameSettings::IsOn(setting.key);
    if (setting.effect == Data::E_SettingEffect::HardMode && IsAnyRowJudged()) {
        Toast::Show(HARD_MODE_REFUSED);
        return;
    }
    GameSettings::Set(setting.key, on);
    spdlog::debug("[Settings] {} {}", setting.key, on ? "on" : "off");
    switch (setting.effect) {
    case Data::E_SettingEffect::Music:
        ApplyMusic(on);
        break;
    case Data::E_SettingEffect::Sounds:
        ApplySounds(on);
        break;
    case Data::E_SettingEffect::None:
    case Data::E_SettingEffect::HardMode:
    case Data::E_SettingEffect::Palette:
        // Read where they act; the palette's own event recolours the board.
        break;
    }
    Refresh();
}

void SettingsScreen::CloseSettingsButton() {
    // Once the pop-up is closed, the screen beneath is current, so another tap during the fade
    // does not close that one too.
    if (ScreensManager* screens = ScreensManager::Instance();
        screens != nullptr && screens->CurrentScreen() == this) {
        screens->CloseCurrentScreen();
    }
}

void SettingsScreen::ApplyMusic(bool p_on) {
    AudioManager* audio = AudioManager::Instance();
    if (audio == nullptr) {
        return;
    }
    // The audio manager's switch flips whatever its flag says; the flag is set to the state
    // the player leaves, so that the flip goes the way the player asked.
    audio->isMusicAllowed = !p_on;
    audio->SwitchMusicBehaviour();
}

void SettingsScreen::ApplySounds(bool p_on) {
    AudioManager* audio = AudioManager::Instance();
    if (audio != nullptr && audio->sfxMixer) {
        // 0 dB leaves the effects at their own level; off is the mixer's lowest level.
        audio->sfxMixer->SetVolumeDecibels(p_on ? 0.0f : engine::AudioMixerGroup::MIN_DECIBELS);
    }
}

} // namespace Tessory::Managers
