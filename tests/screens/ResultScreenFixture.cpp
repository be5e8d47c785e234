/*
 * Drives the real play scene for tests of the result screen: it writes a save file, installs a
 * local ad network, starts the scene, completes a level and opens the screen. StartGame has to run
 * before the accessors that reach into the scene, and CompleteAndOpen returns the frame count that
 * later frame checks are measured from. The lookups of the screen, the audio back end and the
 * effects throw when they find nothing, so a broken setup ends in a message and not in a null
 * dereference.
 */
#include "ResultScreenFixture.h"

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ads/AdmobManager.h"
#include "ads/FacebookManager.h"
#include "ads/FirebaseManager.h"
#include "assets/DataManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioRecordingBackend.h"
#include "platform/io/FileIO.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/HouseAdsNetwork.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ParticleSystem.h"
#include "screens/ScreensManager.h"
#include "support/ProcessStatics.h"

using namespace Tessory::Managers;

namespace fivefold_test {

void ResultScreenTest::SetUp() {
    ResetGameStatics();
    // A load of 0.1 s ends well inside the 0.6 s that StartGame runs. A test may still change
    // these fields until StartGame builds the network from them.
    ads.loadSeconds = 0.1;
    ads.rewardedSeconds = 1.0;
    ads.closeButtonSeconds = 1.0;
    ads.waitForCallbacks = true;
    _world = std::make_unique<GameWorld>();
}

void ResultScreenTest::TearDown() {
    // The world goes first, while the SDKs are still installed, and the statics are reset once the
    // scene that used them is gone.
    _world.reset();
    engine::AdSdk::Install(nullptr);
    engine::AnalyticsSdk::Install(nullptr);
    engine::SocialSdk::Install(nullptr);
    _network.reset();
    ResetGameStatics();
}

void ResultScreenTest::StartGame(const SavedProgress& p_progress) {
    const nlohmann::ordered_json saved = {
        {"_wasTutorialShown", true},
        {"_currentLevel", p_progress.level},
        {"_currentChapter", p_progress.chapter},
        {"_chapterProgress", p_progress.chapterProgress},
        {"_coins", p_progress.coins},
        {"_intelligence", p_progress.intelligence},
    };
    // The save and the ad network have to be in place before the world starts, or the scene would
    // come up without them.
    std::filesystem::create_directories(_world->Data() / "Data");
    engine::FileIO::WriteAtomic(_world->Data() / "Data" / "GameplayData.qdat.dev", saved.dump(), true);

    _network = std::make_shared<engine::HouseAdsNetwork>(ads);
    engine::AdSdk::Install(_network);
    _world->Start();
    if (AdmobManager::Instance() == nullptr) {
        throw std::runtime_error("ResultScreenTest: the play scene has no ad manager");
    }
    ScreensManager& screens = *ScreensManager::Instance();
    // Whatever the scene opened first goes; each test opens the result screen itself.
    screens.CloseAllScreens();
    _world->Seconds(0.6);
    // Stops a test whose save was ignored, for instance after a key was renamed, before it
    // compares labels for the wrong level.
    if (Progress().CurrentLevel() != p_progress.level) {
        throw std::runtime_error("ResultScreenTest: the saved progress was not read");
    }
}

std::int64_t ResultScreenTest::CompleteAndOpen(Tessory::Data::E_CompleteType p_type) {
    Progress().CompleteLevel(p_type);
    // Read after the level is recorded and before the screen opens, with no frame in between, so
    // whatever the opening does at once counts as frame 0.
    const std::int64_t opening = FrameCount();
    ScreensManager::Instance()->ShowScreen(E_ScreenName::Result);
    return opening;
}

ResultScreen& ResultScreenTest::Screen() const {
    auto* screen = dynamic_cast<ResultScreen*>(ScreensManager::Instance()->resultScreen);
    if (screen == nullptr) {
        throw std::runtime_error("ResultScreenTest: the play scene has no result screen");
    }
    return *screen;
}

Tessory::Data::GameplayData& ResultScreenTest::Progress() const {
    return Tessory::Data::DataManager::GameplayData();
}

engine::AudioRecordingBackend& ResultScreenTest::Audio() const {
    auto backend = std::dynamic_pointer_cast<engine::AudioRecordingBackend>(engine::Audio::Backend());
    if (!backend) {
        throw std::runtime_error("ResultScreenTest: the audio back end is not the recording one");
    }
    return *backend;
}

engine::ParticleSystem& ResultScreenTest::Effect(const char* p_name) const {
    for (engine::ParticleSystem* effect : {Screen().levelUpSparksVFX, Screen().levelUpAttractorVFX,
                                           Screen().giftShineVFX, Screen().giftOpenVFX}) {
        if (effect != nullptr && effect->gameObject().Name() == p_name) {
            return *effect;
        }
    }
    throw std::runtime_error(std::string("ResultScreenTest: no effect ") + p_name);
}

std::int64_t ResultScreenTest::FrameCount() {
    return engine::Time::frameCount();
}

void ResultScreenTest::RunToFrame(std::int64_t p_frame) const {
    while (FrameCount() < p_frame) {
        _world->Frames(1);
    }
}

std::vector<std::int64_t> ResultScreenTest::SoundFrames(const std::string& p_clip,
                                                        std::int64_t p_opening) const {
    // Play frames come back as absolute counts: a clip started at frame 540 after an opening at
    // 500 becomes 40, and one played before the opening becomes negative.
    std::vector<std::int64_t> frames = Audio().PlayFrames(p_clip);
    for (std::int64_t& frame : frames) {
        frame -= p_opening;
    }
    return frames;
}

bool ResultScreenTest::Tap(const std::string& p_name) const {
    return _world->Tap(p_name);
}

float ResultScreenTest::ScaleOf(const engine::RectTransform* p_rect) {
    return p_rect->localScale.x;
}

int ResultScreenTest::SavedCoins() const {
    // Parses the file StartGame wrote, so the result is what reached the disk and not the value in
    // memory; a missing key throws.
    const auto saved =
        nlohmann::json::parse(engine::FileIO::ReadAll(_world->Data() / "Data" / "GameplayData.qdat.dev"));
    return saved.at("_coins").get<int>();
}

} // namespace fivefold_test
