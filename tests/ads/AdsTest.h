#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "ads/AdmobManager.h"
#include "ads/FacebookManager.h"
#include "ads/FirebaseManager.h"
#include "assets/DataManager.h"
#include "audio/AudioManager.h"
#include "core/GameplayData.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioMixer.h"
#include "platform/io/LogCapture.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/RuntimePlatform.h"
#include "platform/io/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/ui/Screen.h"
#include "support/EngineTest.h"
#include "support/ProcessStatics.h"
#include "support/RecordingAnalytics.h"
#include "support/ScratchFolder.h"
#include "support/ScriptedAdSdk.h"

namespace ads_test {

// The shared fakes (scripted ad SDK, recording analytics) live in the test world.
using namespace fivefold_test;

// 2024-05-06 12:00:00 UTC.
inline engine::WallClock::TimePoint Noon() {
    using namespace std::chrono;
    return sys_days{year{2024} / 5 / 6} + hours{12};
}

// A clean engine with the scripted ad SDK, a recording analytics SDK, a data folder of its
// own, the manual wall clock at noon, the player on level 2 and an audio manager whose master
// volume tells whether the game is muted.
class AdsTest : public fivefold_test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Audio::UseRecording();
        Restart();
    }

    void TearDown() override {
        EngineTest::TearDown();
        engine::AdSdk::Install(nullptr);
        engine::AnalyticsSdk::Install(nullptr);
        engine::SocialSdk::Install(nullptr);
        engine::Audio::SetBackend(nullptr);
        ResetStatics();
        engine::WallClock::UseReal();
    }

    // A fresh start inside one test: engine, statics, preferences, SDKs, clock, level 2.
    void Restart() {
        engine::Engine::Reset();
        ResetStatics();
        engine::PlayerPrefs::DeleteAll();
        engine::WallClock::SetManual(Noon());
        engine::Screen::SetSize(1080, 1920);
        sdk = std::make_shared<ScriptedAdSdk>();
        engine::AdSdk::Install(sdk);
        analytics = std::make_shared<RecordingAnalytics>();
        engine::AnalyticsSdk::Install(analytics);

        auto& data = engine::GameObject::Create("DataManager").AddComponent<Tessory::Data::DataManager>();
        data._gameplayDataSO = std::make_unique<Tessory::Data::GameplayData>();
        auto& audio =
            engine::GameObject::Create("AudioManager").AddComponent<Tessory::Managers::AudioManager>();
        audio.mixer = engine::AudioMixer::Create("Mixer");
        audio.mixer->ExposeVolume(std::string(engine::AudioMixer::MASTER_VOLUME), *audio.mixer->Master());
        mixer = audio.mixer;
        Frames(1);
        SetLevel(2);
    }

    static void SetLevel(int p_level) {
        Tessory::Data::DataManager::GameplayData().ReadJson({{"_currentLevel", p_level}});
    }

    bool Muted() const {
        float decibels = 0;
        mixer->GetFloat(engine::AudioMixer::MASTER_VOLUME, decibels);
        return decibels <= Tessory::Managers::AudioManager::MUTED_DECIBELS;
    }
    void SetMuted(bool p_muted) {
        mixer->SetFloat(engine::AudioMixer::MASTER_VOLUME,
                        p_muted ? Tessory::Managers::AudioManager::MUTED_DECIBELS : 0.0f);
    }

    static void ResetStatics() { fivefold_test::ResetGameStatics(); }

    // The manager after its creation step (the SDK initialisation is requested, not done).
    Tessory::Managers::AdmobManager& CreateManager(Tessory::Managers::E_AdsEnvironment p_environment =
                                                       Tessory::Managers::E_AdsEnvironment::Development) {
        auto& object = engine::GameObject::Create("AdmobManager");
        auto& manager = object.AddComponent<Tessory::Managers::AdmobManager>();
        manager.adsEnvironment = p_environment;
        Frames(1);
        return manager;
    }

    // The manager with its SDK initialised and an interstitial and rewarded ad loaded.
    Tessory::Managers::AdmobManager& ReadyManager() {
        auto& manager = CreateManager();
        sdk->CompleteInitialization();
        OnSdkThread([&] { sdk->Interstitial().Loaded(); });
        sdk->Rewarded().Loaded();
        Frames(1);
        return manager;
    }

    fivefold_test::ScratchFolder data{true};
    std::shared_ptr<ScriptedAdSdk> sdk;
    std::shared_ptr<RecordingAnalytics> analytics;
    std::shared_ptr<engine::AudioMixer> mixer;
    engine::LogCapture log;
};

} // namespace ads_test
