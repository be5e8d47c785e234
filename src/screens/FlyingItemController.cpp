#include "screens/FlyingItemController.h"

#include <algorithm>
#include <memory>

#include "audio/AudioManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Time.h"
#include "platform/scene/Tween.h"

namespace Tessory::Utility {
namespace {
constexpr float SHRINK_DELAY = 0.15f;
constexpr float SHRINK_TIME = 0.4f;
constexpr float POP_SCALE = 1.2f;
constexpr float POP_TIME = 0.1f;
} // namespace

void FlyingItemController::AnimateFlyingItem(engine::Vec3 p_initialPosition,
                                             engine::RectTransform& p_targetTransform) {
    rectTransform().localScale = {START_SCALE, START_SCALE, START_SCALE};
    gameObject().SetActive(true);
    engine::RectTransform* target = &p_targetTransform;
    _flyingAnimationHandle.Start(
        engine::StartRule::KeepRunning, &gameObject(),
        [this, p_initialPosition, target] { return C_FlyingAnimation(p_initialPosition, target); });
}

engine::Task FlyingItemController::C_FlyingAnimation(engine::Vec3 p_initialPosition,
                                                     engine::RectTransform* p_targetTransform) {
    engine::RectTransform& rect = rectTransform();
    // NOTE: a flight killed on the way (its screen closed and switched the coins off with
    // it) ends here too: the coin goes off rather than wait, frozen, for the next time its
    // screen opens.
    struct SwitchOffAtTheEnd {
        engine::GameObject* item;
        std::weak_ptr<bool> life;
        ~SwitchOffAtTheEnd() {
            if (const auto alive = life.lock(); alive && *alive) {
                item->SetActive(false);
            }
        }
    } const switchOff{&gameObject(), gameObject().LifeToken()};
    const std::weak_ptr<bool> targetLife = p_targetTransform->gameObject().LifeToken();
    auto targetAlive = [&targetLife] {
        const auto life = targetLife.lock();
        return life && *life;
    };

    rect.SetWorldPosition(p_initialPosition);
    std::uniform_real_distribution<float> spread(-SPREAD, SPREAD);
    const float a = spread(s_random);
    const float b = spread(s_random);
    const engine::Vec3 split = p_initialPosition + engine::Vec3{a, b, 0};
    engine::tween::Scale(rect, 1.0f, SHRINK_TIME).SetDelay(SHRINK_DELAY);

    // Out to the split point. The leg ends on the first frame past 1, without placing the
    // item at the split point itself.
    float step = 0;
    while (step <= 1) {
        const float t = std::clamp(step, 0.0f, 1.0f);
        step += engine::Time::deltaTime() / FIRST_LEG_TIME;
        rect.SetWorldPosition(p_initialPosition + (split - p_initialPosition) * t);
        co_await engine::NextFrame{};
    }

    // On to the target, wherever it is now.
    step = 0;
    engine::Vec3 targetPoint{0, 0, 0};
    while (step <= 1) {
        if (targetAlive()) {
            targetPoint = p_targetTransform->WorldPosition();
        }
        const float t = std::clamp(step, 0.0f, 1.0f);
        step += engine::Time::deltaTime() / SECOND_LEG_TIME;
        rect.SetWorldPosition(split + (targetPoint - split) * t);
        co_await engine::NextFrame{};
    }

    // NOTE: switching the object off ends this task when it next waits; it never waits again.
    gameObject().SetActive(false);
    if (targetAlive()) {
        engine::tween::Scale(*p_targetTransform, POP_SCALE, POP_TIME);
        engine::tween::Scale(*p_targetTransform, 1.0f, POP_TIME).SetDelay(POP_TIME);
    }
    if (auto* audio = Managers::AudioManager::Instance()) {
        audio->PlaySound(E_AudioClipType::CollectCoins, false);
    }
}

} // namespace Tessory::Utility
