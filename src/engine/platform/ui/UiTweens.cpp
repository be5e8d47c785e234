/*
 * Starts tweens that read and write a component's field through a captured raw pointer, passing
 * the component's game object along. The fades and ColorTo return the tween to the caller. The
 * cross-fades share one helper, which changes the tint and finds a running fade by an id.
 */
#include "platform/ui/UiTweens.h"

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace engine::tween {

Tween Fade(CanvasGroup& p_group, float p_to, float p_duration) {
    CanvasGroup* group = &p_group;
    return Tweens::To<float>(
        &p_group.gameObject(), [group] { return group->alpha; }, [group](float v) { group->alpha = v; }, p_to,
        p_duration);
}

Tween ColorTo(Graphic& p_graphic, Color p_to, float p_duration) {
    Graphic* graphic = &p_graphic;
    return Tweens::To<Color>(
        &p_graphic.gameObject(), [graphic] { return graphic->color; },
        [graphic](Color v) { graphic->color = v; }, p_to, p_duration);
}

Tween Fade(Graphic& p_graphic, float p_to, float p_duration) {
    Graphic* graphic = &p_graphic;
    return Tweens::To<float>(
        &p_graphic.gameObject(), [graphic] { return graphic->color.a; },
        [graphic](float v) { graphic->color.a = v; }, p_to, p_duration);
}

namespace {
// Instance id plus address, so two graphics on one object fade independently.
std::string CrossFadeId(const Graphic& p_graphic) {
    return "CrossFade_" + std::to_string(p_graphic.gameObject().InstanceId()) + "_" +
           std::to_string(reinterpret_cast<std::uintptr_t>(&p_graphic));
}

template <typename Set>
void CrossFade(Graphic& p_graphic, Color p_to, float p_duration, Set p_keep) {
    const std::string id = CrossFadeId(p_graphic);
    // Killed before the duration test, so an immediate change isn't overwritten by an older fade,
    // whether of colour or alpha.
    Tweens::Kill(id);
    if (p_duration <= 0) {
        p_graphic.tint = p_keep(p_graphic.tint, p_to);
        return;
    }
    Graphic* graphic = &p_graphic;
    // The setter merges into the tint as it is at each step, not as it was at the start.
    Tweens::To<Color>(
        &p_graphic.gameObject(), [graphic] { return graphic->tint; },
        [graphic, p_keep](Color v) { graphic->tint = p_keep(graphic->tint, v); },
        p_keep(p_graphic.tint, p_to), p_duration)
        .SetEase(Ease::Linear)
        .SetId(id);
}
} // namespace

void CrossFadeColor(Graphic& p_graphic, Color p_to, float p_duration) {
    CrossFade(p_graphic, p_to, p_duration, [](Color, Color p_wanted) { return p_wanted; });
}

void CrossFadeAlpha(Graphic& p_graphic, float p_to, float p_duration) {
    // Only the alpha of this white is used: fading tint (0.5, 0.5, 0.5, 1) to 0.2 ends at (0.5,
    // 0.5, 0.5, 0.2).
    CrossFade(p_graphic, Color{1, 1, 1, p_to}, p_duration, [](Color p_current, Color p_wanted) {
        return Color{p_current.r, p_current.g, p_current.b, p_wanted.a};
    });
}

} // namespace engine::tween
