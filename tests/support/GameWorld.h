#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/LogCapture.h"
#include "support/ScratchFolder.h"

namespace engine {
class AudioRecordingBackend;
class GameObject;
class HouseAdsNetwork;
} // namespace engine

namespace fivefold_test {

// The real game, headless: the start scene and the play scene built by the game's own
// builders, on a 60 Hz manual clock, with a temporary data folder and a captured log.
// Flow tests drive it as a player would: tap objects by name, type on the on-screen
// keyboard, read labels and the open screens.
class GameWorld {
public:
    static constexpr double DT = 1.0 / 60.0;

    GameWorld();
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Loads the start scene and runs frames until the play scene has had its first frame.
    void Start();
    // Ends the "process" (a pause first, as a quit does) and starts it again on the same
    // data folder.
    void Restart();

    void Frames(int p_count);
    void Seconds(double p_seconds);
    // Lays the canvas out for a window of that many pixels, as the loop does when the window
    // changes; kept across Restart. Before Start, or at any time to resize.
    void SetOutputSize(int p_width, int p_height);

    // The active object of that name or "/"-separated path, or null.
    engine::GameObject* Find(std::string_view p_nameOrPath) const;
    // Taps the object's centre, as a finger would; false when it is not on screen.
    bool Tap(std::string_view p_nameOrPath);
    // Taps the keys Key<LETTER>, one a frame.
    void Type(std::string_view p_letters);
    // Types p_word, taps SubmitButton and runs the frames of the row's outcome (its second,
    // and a little more). Throws when a key or the button is not on screen.
    void Guess(std::string_view p_word);
    // The label's text on the object (or its first labelled child); empty when none.
    std::string Label(std::string_view p_nameOrPath) const;
    // The first active object named p_name below the active object p_root (a name or path),
    // for names that several screens use ("LevelButton", "IntelligenceLabel").
    engine::GameObject* FindIn(std::string_view p_root, std::string_view p_name) const;
    bool TapIn(std::string_view p_root, std::string_view p_name);
    std::string LabelIn(std::string_view p_root, std::string_view p_name) const;
    // Root object names of the queued screens, bottom first.
    std::vector<std::string> OpenScreens() const;

    // With false, Start removes the play scene's own screens (the "Screens" root) and its
    // scene start before the scene's first frame, for tests that bring screens of their own.
    void KeepSceneScreens(bool p_keep) { _keepSceneScreens = p_keep; }

    // The game's own house-ads network, set for tests: callbacks at fixed frames, loads of
    // 0.5 s, rewarded ads of 3 s, close buttons after 1 s. Null before Start.
    engine::HouseAdsNetwork* HouseAds() const;
    // A full-screen ad is drawn over the game.
    bool IsAdShown() const;
    // Watches the full-screen ad on screen to its end and taps its close button, as a player
    // would; false when no ad is shown.
    bool WatchAd();
    // Taps the ad's close button as soon as it shows: a rewarded ad closed early earns
    // nothing. False when no ad is shown.
    bool CloseAdEarly();
    engine::AudioRecordingBackend& AudioLog() const;

    const ScratchFolder& Data() const { return _data; }
    engine::LogCapture& Log() { return *_log; }

private:
    ScratchFolder _data{true};
    bool _keepSceneScreens = true;
    int _outputWidth = 0;
    int _outputHeight = 0;
    std::unique_ptr<engine::LogCapture> _log;
};

} // namespace fivefold_test
