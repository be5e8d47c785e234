#pragma once

#include "platform/scene/Component.h"

namespace Tessory::Managers {

// Shrinks its object uniformly (never past its own size) so that its size delta fits inside
// its parent's rectangle: content of a fixed size in a space that the safe area may narrow.
class ScaleToFit : public engine::Component {
public:
    void Fit();

private:
    void Start() override { Fit(); }
    void Update() override { Fit(); }
};

} // namespace Tessory::Managers
