#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameplayData.h"
#include "platform/sdk/HouseAdsConfig.h"
#include "screens/ResultScreen.h"
#include "support/GameWorld.h"

namespace engine {
class AudioRecordingBackend;
class HouseAdsNetwork;
class ParticleSystem;
} // namespace engine

namespace fivefold_test {

// The player's saved progress before the level that the test completes.
struct SavedProgress {
    int level = 1;
    int chapter = 1;
    int chapterProgress = 0;
    int coins = 500;
    int intelligence = 0;
};

// The real play scene with the result screen, the local house-ads network (callbacks waited
// for, so every run sees them on the same frame) and the recording audio back end. A test
// sets the progress and the ad network's behaviour, starts the game, then completes a
// level and opens the result screen as the board does.
class ResultScreenTest : public ::testing::Test {
public:
    static constexpr double DT = GameWorld::DT;

    void SetUp() override;
    void TearDown() override;

    // Writes the progress, starts the game and runs 0.6 s: the ads initialise, and load
    // when their load time is short.
    void StartGame(const SavedProgress& p_progress = {});
    // Completes the level as a win of that kind and opens the result screen, between two
    // frames. Returns the frame count at the opening: the sequence's step 0 runs in it.
    std::int64_t
    CompleteAndOpen(Tessory::Data::E_CompleteType p_type = Tessory::Data::E_CompleteType::FirstTry);

    GameWorld& World() const { return *_world; }
    Tessory::Managers::ResultScreen& Screen() const;
    Tessory::Data::GameplayData& Progress() const;
    engine::HouseAdsNetwork& Network() const { return *_network; }
    engine::AudioRecordingBackend& Audio() const;
    engine::ParticleSystem& Effect(const char* p_name) const;

    static std::int64_t FrameCount();
    // Runs frames until the frame count reaches p_frame.
    void RunToFrame(std::int64_t p_frame) const;
    // Frames, counted from p_opening, at which the clip started.
    std::vector<std::int64_t> SoundFrames(const std::string& p_clip, std::int64_t p_opening) const;
    bool Tap(const std::string& p_name) const;
    static float ScaleOf(const engine::RectTransform* p_rect);
    // The saved coins, read back from the save file.
    int SavedCoins() const;

    // The ad network, as the test wants it before StartGame.
    engine::HouseAdsConfig ads;

private:
    std::unique_ptr<GameWorld> _world;
    std::shared_ptr<engine::HouseAdsNetwork> _network;
};

} // namespace fivefold_test
