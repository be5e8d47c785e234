#pragma once

#include "platform/scene/Component.h"

namespace Tessory::Managers {

// Shrinks its object uniformly (never past its own size) so that its size delta fits inside
// its parent's rectangle: content of a fixed size in a space that the safe area may narrow.
class ScaleToFit : public engine::Component {
public:
    // Above 0: the height is never less than this and grows with a taller parent, so content
    // laid out for the reference canvas spreads over a taller one (a vertical layout on the
    // object is arranged again when it does).
    float minHeight = 0;

    void Fit();

private:
    void Start() override { Fit(); }
    void Update() override { Fit(); }
};

} // namespace Tessory::Managers
