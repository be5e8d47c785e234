/*
 * Advances value animations by frame time and provides ready-made ones for RectTransform fields. A
 * tween is a shared state held by both a global list and the returned handle, so the chained
 * setters can still configure it before its first step. Step waits out the delay, captures the
 * start value, then feeds a progress from 0 to 1 until the duration is used up. Killing marks the
 * state as finished, and Step drops marked states after its walk. The helpers at the end bind a
 * getter and a setter to one field and tie the tween to the owning object.
 */
#include "platform/scene/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace engine {
namespace {
constexpr double TIME_EPSILON = 1e-6;

std::vector<std::shared_ptr<detail::TweenState>>& List() {
    static auto* list = new std::vector<std::shared_ptr<detail::TweenState>>;
    return *list;
}

// Moves a value through a row of offsets around its start. offsets[i] is where swing i ends and
// durations[i] is how long it takes; both lists have the same length.
struct PunchTween final : detail::TweenState {
    std::function<Vec3()> get;
    std::function<void(Vec3)> set;
    Vec3 start{};
    std::vector<Vec3> offsets;
    std::vector<float> durations;

    void Capture() override { start = get(); }
    void Apply(float) override {}
    void Progress(float p_t) override {
        // Lands exactly on the last offset, which Punch makes zero, so the value returns to its
        // start without rounding drift.
        if (p_t >= 1 || offsets.empty()) {
            set(start + (offsets.empty() ? Vec3{} : offsets.back()));
            return;
        }
        float time = p_t * duration;
        Vec3 from{};
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            // Finds the swing that contains the time. With swings of 1/3 and 2/3 s, 0.5 s leaves
            // 1/6 s in the second, a segment of 0.25. The last swing also takes any remainder left
            // by rounding.
            if (time <= durations[i] || i + 1 == offsets.size()) {
                const float segment = durations[i] > 0 ? std::clamp(time / durations[i], 0.0f, 1.0f) : 1.0f;
                set(start + Lerp(from, offsets[i], Eased(segment)));
                return;
            }
            time -= durations[i];
            from = offsets[i];
        }
    }
};

// Shortens a vector to p_max and keeps its direction: (3, 4, 0) with a limit of 2.5 is halved to
// (1.5, 2, 0). Shorter vectors pass unchanged.
Vec3 ClampMagnitude(Vec3 p_v, float p_max) {
    const float length = p_v.Length();
    return length > p_max && length > 0 ? p_v * (p_max / length) : p_v;
}
} // namespace

float detail::TweenState::Eased(float p_t) const {
    if (curve) {
        return curve->Evaluate(p_t);
    }
    // The default is looked up on each evaluation, so changing it also affects running tweens that
    // set no ease.
    return Evaluate(ease == Ease::Unset ? Tweens::defaultEase : ease, p_t);
}

Tween& Tween::SetDelay(float p_seconds) {
    // Like the other setters, does nothing on an empty handle and returns the handle, so a chain
    // needs no check.
    if (_state) {
        _state->delay = p_seconds;
    }
    return *this;
}

Tween& Tween::SetEase(Ease p_ease) {
    if (_state) {
        _state->ease = p_ease;
        // Eased prefers a curve, so the old one must go for the new ease to take effect.
        _state->curve.reset();
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& p_curve) {
    if (_state) {
        _state->curve = p_curve;
    }
    return *this;
}

Tween& Tween::SetId(std::string p_id) {
    if (_state) {
        _state->id = std::move(p_id);
    }
    return *this;
}

// A yoyo tween does not end by itself and does not call onComplete; it runs until it is killed or
// its target is gone.
Tween& Tween::SetLoopsYoyo() {
    if (_state) {
        _state->yoyo = true;
    }
    return *this;
}

Tween& Tween::OnStart(std::function<void()> p_callback) {
    if (_state) {
        _state->onStart = std::move(p_callback);
    }
    return *this;
}

// Runs when the tween reaches its end, not when it is killed or loses its target.
Tween& Tween::OnComplete(std::function<void()> p_callback) {
    if (_state) {
        _state->onComplete = std::move(p_callback);
    }
    return *this;
}

void Tween::Kill() {
    if (_state) {
        _state->finished = true;
    }
}

Tween Tweens::Add(std::shared_ptr<detail::TweenState> p_state, GameObject* p_target, float p_duration) {
    p_state->duration = std::max(0.0f, p_duration);
    p_state->createdFrame = Time::frameCount();
    if (p_target != nullptr) {
        // Tells a tween without a target from one whose target has died, since the weak token
        // locks to null in both cases.
        p_state->hasTarget = true;
        p_state->targetLife = p_target->LifeToken();
    }
    List().push_back(p_state);
    return Tween(std::move(p_state));
}

Tween Tweens::Punch(GameObject* p_target, std::function<Vec3()> p_get, std::function<void(Vec3)> p_set,
                    Vec3 p_punch, float p_duration, int p_vibrato, float p_elasticity) {
    auto state = std::make_shared<PunchTween>();
    state->get = std::move(p_get);
    state->set = std::move(p_set);
    const float elasticity = std::clamp(p_elasticity, 0.0f, 1.0f);
    float strength = p_punch.Length();
    // A vibrato of 10 over 0.5 s gives 5 swings. There are at least two: one out and one back.
    const int swings = std::max(2, static_cast<int>(static_cast<float>(p_vibrato) * p_duration));
    const float decay = strength / static_cast<float>(swings);
    // Each swing is longer than the one before; together they fill the duration.
    float sum = 0;
    for (int i = 0; i < swings; ++i) {
        const float d = p_duration * static_cast<float>(i + 1) / static_cast<float>(swings);
        state->durations.push_back(d);
        sum += d;
    }
    for (float& d : state->durations) {
        // Five swings over 0.5 s start as 0.1 to 0.5, which sum to 1.5, and shrink to a third of
        // that to fit. A zero duration leaves zero lengths instead of dividing by zero.
        d = sum > 0 ? d * p_duration / sum : 0;
    }
    // Offsets alternate sides while the strength falls by decay, and elasticity scales the
    // backward ones. A punch of length 1 with 5 swings and elasticity 0.5 goes 1, -0.4, 0.6, -0.2,
    // 0.
    for (int i = 0; i < swings; ++i) {
        if (i == swings - 1) {
            state->offsets.push_back({});
        } else if (i == 0) {
            state->offsets.push_back(p_punch);
        } else if (i % 2 != 0) {
            state->offsets.push_back(ClampMagnitude(p_punch, strength * elasticity) * -1.0f);
        } else {
            state->offsets.push_back(ClampMagnitude(p_punch, strength));
        }
        strength -= decay;
    }
    return Add(std::move(state), p_target, p_duration);
}

// Marks without erasing, so a Step that is calling back keeps its indexes. Returns how many
// unfinished tweens were stopped.
int Tweens::Kill(std::string_view p_id) {
    int killed = 0;
    for (const auto& state : List()) {
        if (!state->finished && state->id == p_id) {
            state->finished = true;
            ++killed;
        }
    }
    return killed;
}

void Tweens::KillAll() {
    for (const auto& state : List()) {
        // Marked before the list is cleared, because handles and a running Step may still hold the
        // state.
        state->finished = true;
    }
    List().clear();
}

std::size_t Tweens::Count() {
    return static_cast<std::size_t>(
        std::count_if(List().begin(), List().end(), [](const auto& s) { return !s->finished; }));
}

std::size_t Tweens::CountById(std::string_view p_id) {
    return static_cast<std::size_t>(std::count_if(
        List().begin(), List().end(), [&](const auto& s) { return !s->finished && s->id == p_id; }));
}

void Tweens::Step(double p_deltaTime) {
    auto& list = List();
    // Tweens added by callbacks during the step wait for the next frame.
    const std::size_t count = list.size();
    // The second bound ends the walk when a callback has emptied the list through KillAll.
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        std::shared_ptr<detail::TweenState> state = list[i];
        // A tween made earlier in this frame also waits, so it is not charged for time before it
        // existed.
        if (state->finished || state->createdFrame == Time::frameCount()) {
            continue;
        }
        if (state->hasTarget) {
            auto life = state->targetLife.lock();
            // Looks only at whether the target still exists; unlike a task, a tween goes on while
            // its target is inactive.
            if (!life || !*life) {
                state->finished = true;
                continue;
            }
        }
        state->elapsed += p_deltaTime;
        if (!state->started) {
            if (state->elapsed + TIME_EPSILON < state->delay) {
                continue;
            }
            state->started = true;
            // Read when the delay ends, not at creation, so changes made in the meantime are
            // respected. It comes before onStart, whose own changes are therefore not part of the
            // start value.
            state->Capture();
            if (state->onStart) {
                state->onStart();
            }
            if (state->finished) {
                continue;
            }
        }
        // Time beyond the delay counts at once: 0.6 s elapsed with a delay of 0.5 is 0.1 s of
        // progress. The tolerance can start a tween a hair early, hence the floor at 0.
        const double active = std::max(0.0, state->elapsed - state->delay);
        if (state->yoyo) {
            if (state->duration <= 0) {
                state->Progress(1);
                continue;
            }
            const double cycles = active / state->duration;
            const auto lap = static_cast<long long>(std::floor(cycles));
            auto t = static_cast<float>(cycles - static_cast<double>(lap));
            // Odd laps run backwards. With a duration of 2, 2.5 s is 1.25 cycles: lap 1, t = 0.25,
            // progress 0.75.
            state->Progress(lap % 2 == 0 ? t : 1 - t);
            continue;
        }
        if (active + TIME_EPSILON >= state->duration) {
            state->Progress(1);
            // Set before the callback, so counts and kills made from it no longer include this
            // tween.
            state->finished = true;
            if (state->onComplete) {
                state->onComplete();
            }
        } else {
            state->Progress(static_cast<float>(active / state->duration));
        }
    }
    std::erase_if(list, [](const auto& s) { return s->finished; });
}

namespace tween {
namespace {
template <typename T, typename Get, typename Set>
Tween On(RectTransform& p_rect, Get p_get, Set p_set, T p_to, float p_duration) {
    // The lambdas keep a raw pointer. Passing the owner as target makes Step drop the tween once
    // the object is gone, before they would be called.
    RectTransform* rect = &p_rect;
    return Tweens::To<T>(
        &p_rect.gameObject(), [rect, p_get] { return p_get(*rect); }, [rect, p_set](T v) { p_set(*rect, v); },
        p_to, p_duration);
}
} // namespace

Tween Scale(RectTransform& p_rect, float p_to, float p_duration) {
    return Scale(p_rect, Vec3{p_to, p_to, p_to}, p_duration);
}

Tween Scale(RectTransform& p_rect, Vec3 p_to, float p_duration) {
    return On<Vec3>(
        p_rect, [](RectTransform& r) { return r.localScale; },
        [](RectTransform& r, Vec3 v) { r.localScale = v; }, p_to, p_duration);
}

// Reads and writes x alone, so it can run beside a ScaleY on the same object.
Tween ScaleX(RectTransform& p_rect, float p_to, float p_duration) {
    return On<float>(
        p_rect, [](RectTransform& r) { return r.localScale.x; },
        [](RectTransform& r, float v) { r.localScale.x = v; }, p_to, p_duration);
}

Tween ScaleY(RectTransform& p_rect, float p_to, float p_duration) {
    return On<float>(
        p_rect, [](RectTransform& r) { return r.localScale.y; },
        [](RectTransform& r, float v) { r.localScale.y = v; }, p_to, p_duration);
}

Tween AnchorPosX(RectTransform& p_rect, float p_to, float p_duration) {
    return On<float>(
        p_rect, [](RectTransform& r) { return r.anchoredPosition.x; },
        [](RectTransform& r, float v) { r.anchoredPosition.x = v; }, p_to, p_duration);
}

Tween AnchorPosY(RectTransform& p_rect, float p_to, float p_duration) {
    return On<float>(
        p_rect, [](RectTransform& r) { return r.anchoredPosition.y; },
        [](RectTransform& r, float v) { r.anchoredPosition.y = v; }, p_to, p_duration);
}

// Animates the size added to the anchor span, which is the full size only when the anchors
// coincide.
Tween SizeDelta(RectTransform& p_rect, Vec2 p_to, float p_duration) {
    return On<Vec2>(
        p_rect, [](RectTransform& r) { return r.sizeDelta; },
        [](RectTransform& r, Vec2 v) { r.sizeDelta = v; }, p_to, p_duration);
}

// The punch is added to the scale found at the start: from 1, a punch of 0.2 heads for 1.2 first
// and finally settles back at 1.
Tween PunchScale(RectTransform& p_rect, Vec3 p_punch, float p_duration, int p_vibrato, float p_elasticity) {
    RectTransform* rect = &p_rect;
    return Tweens::Punch(
        &p_rect.gameObject(), [rect] { return rect->localScale; }, [rect](Vec3 v) { rect->localScale = v; },
        p_punch, p_duration, p_vibrato, p_elasticity);
}
} // namespace tween

} // namespace engine
