#pragma once

#include "platform/scene/Event.h"

namespace Tessory::Managers {

// The soft close's two events, below every layer that listens to them; the soft-close
// manager (app) raises them and is named for them: SoftCloseManager::OnBeforeSoftClose is
// SoftCloseEvents::OnBeforeSoftClose.
struct SoftCloseEvents {
    // Raised on every pause: listeners save.
    static inline engine::Event<> OnBeforeSoftClose;
    // Raised on every resume.
    static inline engine::Event<> OnAfterSoftClose;
};

} // namespace Tessory::Managers
