/*
 * Runs one engine frame in a fixed order and puts shared engine state back for a fresh start.
 * Frame advances time first, then handles events and posted work before objects are woken, started
 * and updated; destroyed objects are flushed after tasks and tweens have stepped.
 */
#include "platform/Engine.h"

#include <algorithm>

#include "platform/EventSystem.h"
#include "platform/HttpGet.h"
#include "platform/Input.h"
#include "platform/MainThread.h"
#include "platform/SceneManager.h"
#include "platform/Tasks.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace engine {

void Engine::Frame(double p_deltaTime, double p_maxDelta) {
    World& world = World::Get();
    // The inner max keeps the upper bound from dropping below 0, which std::clamp needs; 0.5 with
    // a limit of 0.1 gives 0.1.
    const double dt = std::clamp(p_deltaTime, 0.0, std::max(p_maxDelta, 0.0));
    Time::Advance(dt);
    world.inFrame = true;
    if (pumpEvents) {
        pumpEvents();
    }
    MainThread::Drain();
    HttpGet::Poll();
    world.AwakePending();
    world.StartPending();
    world.UpdateAll();
    Tasks::Step();
    Tweens::Step(dt);
    world.FlushDestroyed();
    world.inFrame = false;
    SceneManager::ApplyPendingLoad();
    Input::EndFrame();
    if (draw) {
        draw();
    }
}

void Engine::SendApplicationPause(bool p_paused) {
    World::Get().SendApplicationPause(p_paused);
}

void Engine::Reset() {
    World& world = World::Get();
    world.inFrame = false;
    world.DestroyRoots(true);
    Tasks::KillAll();
    Tasks::Step();
    Tweens::KillAll();
    Tweens::defaultEase = Ease::OutQuad;
    MainThread::Clear();
    EventSystem::Reset();
    Input::EndFrame();
    SceneManager::Reset();
    Time::Reset();
    s_quitRequested = false;
    targetFrameRate = 60;
    neverSleep = false;
}

} // namespace engine
