#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "RecordingAnalytics.h"
#include "ScriptedAdSdk.h"
#include "ads/AdmobManager.h"
#include "ads/AdsBridge.h"
#include "ads/FacebookManager.h"
#include "ads/FirebaseManager.h"
#include "platform/AnalyticsSdk.h"
#include "platform/GameObject.h"
#include "platform/SocialSdk.h"
#include "platform/WallClock.h"
#include "support/EngineTest.h"

namespace ads_test {

// 2024-05-06 12:00:00 UTC.
inline engine::WallClock::TimePoint Noon() {
    using namespace std::chrono;
    return sys_days{year{2024} / 5 / 6} + hours{12};
}

// A clean engine with the scripted ad SDK, a recording analytics SDK, the manual wall clock
// at noon, the player on level 2 and the master mute recorded.
class AdsTest : public fivefold_test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        Restart();
    }

    // A fresh start inside one test: engine, statics, SDKs, clock and recorded mutes.
    void Restart() {
        engine::Engine::Reset();
        ResetStatics();
        engine::WallClock::SetManual(Noon());
        Tessory::Managers::AdsBridge::currentLevelOverride = [this] { return level; };
        Tessory::Managers::AdsBridge::muteOverride = [this](bool p_state) { mutes.push_back(p_state); };
        mutes.clear();
        sdk = std::make_shared<ScriptedAdSdk>();
        engine::AdSdk::Install(sdk);
        analytics = std::make_shared<RecordingAnalytics>();
        engine::AnalyticsSdk::Install(analytics);
    }

    void TearDown() override {
        EngineTest::TearDown();
        engine::AdSdk::Install(nullptr);
        engine::AnalyticsSdk::Install(nullptr);
        engine::SocialSdk::Install(nullptr);
        ResetStatics();
        engine::WallClock::UseReal();
    }

    static void ResetStatics() {
        Tessory::Managers::AdmobManager::ResetStatics();
        Tessory::Managers::FirebaseManager::ResetStatics();
        Tessory::Managers::FacebookManager::ResetStatics();
        Tessory::Managers::AdsBridge::ResetPreferences();
        Tessory::Managers::AdsBridge::currentLevelOverride = nullptr;
        Tessory::Managers::AdsBridge::muteOverride = nullptr;
        Tessory::Managers::AdsBridge::runtimePlatformOverride.reset();
    }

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

    int level = 2;
    std::vector<bool> mutes;
    std::shared_ptr<ScriptedAdSdk> sdk;
    std::shared_ptr<RecordingAnalytics> analytics;
    LogCapture log;
};

} // namespace ads_test
