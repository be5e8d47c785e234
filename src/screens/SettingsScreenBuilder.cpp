/*
 * Builds the settings pop-up in code and wires its buttons. Each setting becomes a row whose parts
 * come back as a Toggle and are kept in the screen's list, through which SettingsScreen::Refresh()
 * later paints the switches. The rows are laid downwards with one running y, and the footer lines
 * hang from where it ends, so the card's height has to be worked out from the same constants.
 * Switches are built in the off state and show the stored values once Refresh() has run. The gear
 * button is made separately and can stand on any parent.
 */
#include "screens/SettingsScreenBuilder.h"

#include <string>
#include <string_view>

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

// Anchors are fractions of the parent with y pointing up, so offsets from TOP are negative to go
// down into the card.
constexpr Vec2 TOP{0.5f, 1};
constexpr Vec2 CENTRE{0.5f, 0.5f};
constexpr float ROW_HEIGHT = 150;
constexpr float ROW_WIDTH = 820;

// The card from its top: the title, then the rows, then the version and licence lines,
// then DONE at its bottom.
constexpr float FIRST_ROW_Y = -240;
// 160 from one row to the next: the row's own 150 and a gap of 10.
constexpr float ROW_STEP = ROW_HEIGHT + 10;
constexpr float FOOTER_HEIGHT = 380;

// "Settings.HardMode" -> "HardModeToggle".
std::string ToggleName(std::string_view p_key) {
    // With several dots only the part after the last one counts; a key without a dot is used
    // whole.
    const std::size_t dot = p_key.rfind('.');
    return std::string(dot == std::string_view::npos ? p_key : p_key.substr(dot + 1)) + "Toggle";
}

SettingsScreen::Toggle AddRow(SettingsScreen& p_screen, GameObject& p_card,
                              const Data::SettingEntry& p_setting, float p_y) {
    const std::string name = ToggleName(p_setting.key);
    GameObject& row = GameObject::Create(name + "Row", &p_card);
    row.Rect().Place(TOP, {0, p_y}, {ROW_WIDTH, ROW_HEIGHT});
    // Positions give a label's centre: at 260 and 520 wide the title starts flush with the row's
    // left edge, as does the subtitle at 280 and 560 wide.
    Theme::PlacedLabel(row, "Title", p_setting.title, Theme::BODY_SIZE, {0, 0.5f}, {260, 22}, {520, 64},
                       Theme::TEXT, TextAlignment::MiddleLeft);
    // Wider than the title: it runs under the switch's ON/OFF, which sits higher.
    Theme::PlacedLabel(row, "Detail", p_setting.subtitle, SettingsScreen::SUBTITLE_SIZE, {0, 0.5f},
                       {280, -32}, {560, 48}, Theme::TEXT_MUTED, TextAlignment::MiddleLeft);

    // The switch: a track with a knob that slides to the side that is on, and the state
    // in words beside it, which the UI dump shows too.
    SettingsScreen::Toggle toggle;
    toggle.key = p_setting.key;
    const Theme::ThemedButton button =
        Theme::Button(row, name, "", {1, 0.5f}, {-100, 0}, {Theme::TOGGLE_WIDTH, Theme::TOGGLE_HEIGHT},
                      Theme::TOGGLE_OFF, Effect::Pressed, E_AudioClipType::Click, 0);
    toggle.button = button.button;
    toggle.track = button.image;
    GameObject& knob = GameObject::Create("Knob", button.object);
    // Starts on the left, the off side, to match the track's colour and the caption. Being 20
    // smaller than the track's height, it leaves 10 free above and below.
    knob.Rect().Place(CENTRE, {-Theme::TOGGLE_KNOB_X, 0},
                      {Theme::TOGGLE_HEIGHT - 20, Theme::TOGGLE_HEIGHT - 20});
    Theme::AddImage(knob, Theme::TEXT, engine::Image::Shape::Circle);
    toggle.knob = &knob;
    // Centred 60 to the left of the track's edge and 100 wide, the caption ends 10 short of the
    // track.
    toggle.stateLabel =
        &Theme::PlacedLabel(*button.object, "State", "OFF", Theme::CAPTION_SIZE * 0.8f, {0, 0.5f}, {-60, 0},
                            {100, 50}, Theme::TEXT_MUTED, TextAlignment::MiddleRight);
    // The listener copies this pointer, not the characters, so the key's text has to live as long
    // as the button.
    const char* key = p_setting.key;
    button.button->AddListener([&p_screen, key] { p_screen.ToggleButton(key); });
    return toggle;
}

} // namespace

SettingsScreen& BuildSettingsScreen(GameObject& p_parent, std::span<const Data::SettingEntry> p_settings) {
    SettingsScreen& screen = Theme::Popup<SettingsScreen>(E_ScreenName::Settings, p_parent);

    // As tall as its rows need, so that the lines under them stay clear of DONE.
    const float height = -FIRST_ROW_Y + static_cast<float>(p_settings.size()) * ROW_STEP + FOOTER_HEIGHT;
    GameObject& card = Theme::Card(*screen.screenObject, "Card", {960, height}, 20);
    Theme::PlacedLabel(card, "Title", "SETTINGS", Theme::HEADING_SIZE, TOP, {0, -100}, {860, 100});
    float y = FIRST_ROW_Y;
    for (const Data::SettingEntry& setting : p_settings) {
        screen.toggles.push_back(AddRow(screen, card, setting, y));
        // After the loop y is one step below the last row, where the footer starts: two rows at
        // -240 and -400 leave y at -560 and put the version line at -580.
        y -= ROW_STEP;
    }

    Theme::PlacedLabel(card, "Version", "Fivefold " + engine::Device::AppVersion(), Theme::CAPTION_SIZE, TOP,
                       {0, y - 20}, {860, 50}, Theme::TEXT_MUTED);
    Theme::PlacedLabel(card, "Licences", "Word lists from SCOWL, under the SCOWL licence.",
                       Theme::CAPTION_SIZE * 0.8f, TOP, {0, y - 75}, {860, 44}, Theme::TEXT_MUTED);
    Theme::PlacedLabel(card, "FontLicence", "Font DejaVu Sans, under the Bitstream Vera licence.",
                       Theme::CAPTION_SIZE * 0.8f, TOP, {0, y - 120}, {860, 44}, Theme::TEXT_MUTED);

    // Anchored to the card's bottom edge, so it needs no change when rows are added.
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
    // Calling an empty std::function throws, so the default goes in before the listener is added.
    if (!p_action) {
        p_action = [] { SettingsScreen::Open(); };
    }
    gear.button->AddListener(std::move(p_action));
    return *gear.object;
}

} // namespace Tessory::Managers
