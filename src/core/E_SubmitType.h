#pragma once

namespace Tessory::Managers {

enum class E_SubmitType {
    Normal = 0, // the player pressed submit
    Skip = 1,   // the word was filled in by the reveal
};

} // namespace Tessory::Managers
