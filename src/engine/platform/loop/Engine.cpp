#include "platform/loop/Engine.h"

#include <algorithm>

#include "platform/io/Clipboard.h"
#include "platform/io/MainThread.h"
#include "platform/loop/Input.h"
#include "platform/net/HttpGet.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Time.h"
#include "platform/scene/Tween.h"
#include "platform/scene/Wakeups.h"
#include "platform/scene/World.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"

namespace engine {

void Engine::Frame(double p_deltaTime, double p_maxDelta) {
    World& world = World::Get();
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
    const bool sceneBuilt = SceneManager::ApplyPendingLoad();
    Input::EndFrame();
    // NOTE: a scene built at the end of this frame has not had its creation steps yet: every
    // screen is still on, stacked. Drawing it would flash them all for a frame.
    if (draw && !sceneBuilt) {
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
    Wakeups::Reset();
    Tweens::defaultEase = Ease::OutQuad;
    MainThread::Clear();
    EventSystem::Reset();
    Input::EndFrame();
    SceneManager::Reset();
    Time::Reset();
    Clipboard::Reset();
    CanvasScaler::Reset();
    s_quitRequested = false;
    targetFrameRate = 60;
    neverSleep = false;
}

} // namespace engine
