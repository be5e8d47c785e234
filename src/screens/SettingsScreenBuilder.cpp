#include "screens/SettingsScreenBuilder.h"

#include <string>

#include "core/GameSettings.h"
#include "platform/io/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"
#include "screens/SettingsScreen.h"

namespace Tessory::Managers {

using Data::GameSettings;
using engine::GameObject;
using engine::TextAlignment;
using engine::Vec2;
using Theme = ScreenTheme;
using Effect = MultiTargetButtonConfigs::E_ButtonEffects;

namespace {

constexpr Vec2 TOP{0.5f, 1};
constexpr Vec2 CENTRE{0.5f, 0.5f};
constexpr float ROW_HEIGHT = 150;
constexpr float ROW_WIDTH = 820;

struct Row {
    const char* name;
    const char* key;
    const char* title;
    const char* detail;
};

constexpr Row ROWS[] = {
    {"MusicToggle", GameSettings::MUSIC_KEY, "Music", "Background music"},
    {"SoundsToggle", GameSettings::SOUNDS_KEY, "Sounds", "Keys, coins and effects"},
    {"HapticsToggle", GameSettings::HAPTICS_KEY, "Haptics", "Vibration on typing and results"},
    {"HardModeToggle", GameSettings::HARD_MODE_KEY, "Hard mode", "Found letters must be used again"},
    {"HighContrastToggle", GameSettings::HIGH_CONTRAST_KEY, "High contrast",
     "Orange and blue for every colour"},
};

SettingsScreen::Toggle AddRow(SettingsScreen& p_screen, GameObject& p_card, const Row& p_row, float p_y) {
    GameObject& row = GameObject::Create(std::string(p_row.name) + "Row", &p_card);
    row.Rect().Place(TOP, {0, p_y}, {ROW_WIDTH, ROW_HEIGHT});
    Theme::PlacedLabel(row, "Title", p_row.title, Theme::BODY_SIZE, {0, 0.5f}, {260, 22}, {520, 64},
                       Theme::TEXT, TextAlignment::MiddleLeft);
    Theme::PlacedLabel(row, "Detail", p_row.detail, Theme::CAPTION_SIZE * 0.85f, {0, 0.5f}, {260, -32},
                       {520, 48}, Theme::TEXT_MUTED, TextAlignment::MiddleLeft);

    // The switch: a track with a knob that slides to the side that is on, and the state
    // in words beside it, which the UI dump shows too.
    SettingsScreen::Toggle toggle;
    toggle.key = p_row.key;
    const Theme::ThemedButton button =
        Theme::Button(row, p_row.name, "", {1, 0.5f}, {-100, 0}, {Theme::TOGGLE_WIDTH, Theme::TOGGLE_HEIGHT},
                      Theme::TOGGLE_OFF, Effect::Pressed, E_AudioClipType::Click, 0);
    toggle.button = button.button;
    toggle.track = button.image;
    GameObject& knob = GameObject::Create("Knob", button.object);
    knob.Rect().Place(CENTRE, {-Theme::TOGGLE_KNOB_X, 0},
                      {Theme::TOGGLE_HEIGHT - 20, Theme::TOGGLE_HEIGHT - 20});
    Theme::AddImage(knob, Theme::TEXT, engine::Image::Shape::Circle);
    toggle.knob = &knob;
    toggle.stateLabel =
        &Theme::PlacedLabel(*button.object, "State", "OFF", Theme::CAPTION_SIZE * 0.8f, {0, 0.5f}, {-60, 0},
                            {100, 50}, Theme::TEXT_MUTED, TextAlignment::MiddleRight);
    const char* key = p_row.key;
    button.button->AddListener([&p_screen, key] { p_screen.ToggleButton(key); });
    return toggle;
}

} // namespace

SettingsScreen& BuildSettingsScreen(GameObject& p_parent) {
    SettingsScreen& screen = Theme::Popup<SettingsScreen>(E_ScreenName::Settings, p_parent);

    GameObject& card = Theme::Card(*screen.screenObject, "Card", {960, 1420}, 20);
    Theme::PlacedLabel(card, "Title", "SETTINGS", Theme::HEADING_SIZE, TOP, {0, -100}, {860, 100});
    float y = -240;
    for (const Row& row : ROWS) {
        screen.toggles.push_back(AddRow(screen, card, row, y));
        y -= ROW_HEIGHT + 10;
    }

    Theme::PlacedLabel(card, "Version", "Fivefold " + engine::Device::AppVersion(), Theme::CAPTION_SIZE, TOP,
                       {0, y - 20}, {860, 50}, Theme::TEXT_MUTED);
    Theme::PlacedLabel(card, "Licences", "Word lists from SCOWL, under the SCOWL licence.",
                       Theme::CAPTION_SIZE * 0.8f, TOP, {0, y - 75}, {860, 44}, Theme::TEXT_MUTED);
    Theme::PlacedLabel(card, "FontLicence", "Font DejaVu Sans, under the Bitstream Vera licence.",
                       Theme::CAPTION_SIZE * 0.8f, TOP, {0, y - 120}, {860, 44}, Theme::TEXT_MUTED);

    const Theme::ThemedButton close = Theme::Button(card, "CloseSettingsButton", "DONE", {0.5f, 0}, {0, 120},
                                                    {Theme::WIDE_BUTTON_WIDTH, Theme::BUTTON_HEIGHT},
                                                    Theme::BUTTON_PRIMARY, Effect::Bounce);
    close.button->AddListener([&screen] { screen.CloseSettingsButton(); });

    return screen;
}

GameObject& BuildSettingsButton(GameObject& p_parent, Vec2 p_anchor, Vec2 p_position, float p_size,
                                std::function<void()> p_action) {
    const Theme::ThemedButton gear =
        Theme::Button(p_parent, "SettingsButton", "\u2699", p_anchor, p_position, {p_size, p_size},
                      Theme::BUTTON_NEUTRAL, Effect::Pressed, E_AudioClipType::Click, 0.5f, p_size * 0.6f);
    if (!p_action) {
        p_action = [] { SettingsScreen::Open(); };
    }
    gear.button->AddListener(std::move(p_action));
    return *gear.object;
}

} // namespace Tessory::Managers
