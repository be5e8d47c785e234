#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/AnimationCurve.h"
#include "platform/scene/Color.h"
#include "platform/scene/Ease.h"
#include "platform/scene/Vector.h"

namespace engine {

class GameObject;
class RectTransform;

namespace detail {
// One running tween. Values are read at its first update after the delay, so a tween
// started behind another one picks up where the first left the property.
struct TweenState {
    virtual ~TweenState() = default;
    virtual void Capture() = 0;
    // p_t is the raw progress 0..1; the default eases it and applies the value.
    virtual void Progress(float p_t) { Apply(Eased(p_t)); }
    virtual void Apply(float p_eased) = 0;
    float Eased(float p_t) const;

    std::weak_ptr<bool> targetLife;
    bool hasTarget = false;
    double elapsed = 0;
    float delay = 0;
    float duration = 0;
    Ease ease = Ease::Unset;
    std::optional<AnimationCurve> curve;
    std::string id;
    bool yoyo = false;
    std::function<void()> onStart;
    std::function<void()> onComplete;
    bool started = false;
    bool finished = false;
    std::int64_t createdFrame = 0;
};
} // namespace detail

// Handle to a tween, with chainable settings. Settings apply until the tween starts.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenState> p_state) : _state(std::move(p_state)) {}

    Tween& SetDelay(float p_seconds);
    Tween& SetEase(Ease p_ease);
    Tween& SetEase(const AnimationCurve& p_curve);
    Tween& SetId(std::string p_id);
    // Endless: to the end value and back again, for ever; never completes.
    Tween& SetLoopsYoyo();
    Tween& OnStart(std::function<void()> p_callback);
    Tween& OnComplete(std::function<void()> p_callback);

    bool IsActive() const { return _state && !_state->finished; }
    void Kill();

private:
    std::shared_ptr<detail::TweenState> _state;
};

// Every running tween; they advance once per frame after the timed tasks.
class Tweens {
public:
    // Applies wherever a tween names no ease.
    static inline Ease defaultEase = Ease::OutQuad;

    static Tween Add(std::shared_ptr<detail::TweenState> p_state, GameObject* p_target, float p_duration);

    template <typename T>
    static Tween To(GameObject* p_target, std::function<T()> p_get, std::function<void(T)> p_set, T p_to,
                    float p_duration);

    // Shakes a value away from its start and back: vibrato swings per second, elasticity
    // 0..1 for how far it swings to the other side.
    static Tween Punch(GameObject* p_target, std::function<Vec3()> p_get, std::function<void(Vec3)> p_set,
                       Vec3 p_punch, float p_duration, int p_vibrato, float p_elasticity);

    static int Kill(std::string_view p_id);
    static void KillAll();
    static std::size_t Count();
    static std::size_t CountById(std::string_view p_id);

    static void Step(double p_deltaTime);
};

namespace detail {
template <typename T>
struct ValueTween final : TweenState {
    std::function<T()> get;
    std::function<void(T)> set;
    T from{};
    T to{};
    void Capture() override { from = get(); }
    void Apply(float p_eased) override { set(Lerp(from, to, p_eased)); }
};
} // namespace detail

template <typename T>
Tween Tweens::To(GameObject* p_target, std::function<T()> p_get, std::function<void(T)> p_set, T p_to,
                 float p_duration) {
    auto state = std::make_shared<detail::ValueTween<T>>();
    state->get = std::move(p_get);
    state->set = std::move(p_set);
    state->to = p_to;
    return Add(std::move(state), p_target, p_duration);
}

// Shortcuts for the properties the game animates on a rectangle.
namespace tween {
Tween Scale(RectTransform& p_rect, float p_to, float p_duration);
Tween Scale(RectTransform& p_rect, Vec3 p_to, float p_duration);
Tween ScaleX(RectTransform& p_rect, float p_to, float p_duration);
Tween ScaleY(RectTransform& p_rect, float p_to, float p_duration);
Tween AnchorPosX(RectTransform& p_rect, float p_to, float p_duration);
Tween AnchorPosY(RectTransform& p_rect, float p_to, float p_duration);
Tween SizeDelta(RectTransform& p_rect, Vec2 p_to, float p_duration);
Tween PunchScale(RectTransform& p_rect, Vec3 p_punch, float p_duration, int p_vibrato, float p_elasticity);
} // namespace tween

} // namespace engine
