#pragma once

#include <string_view>

namespace engine {

// A decimal number as settings and scripts write it ("0.25", "-3", "1e-3"), read the same in
// every locale and on every C++ library: the whole text must be the number, no sign "+",
// no spaces, no hexadecimal, no infinity or NaN, nothing beyond a double's range.
bool ParseDecimal(std::string_view p_text, double& p_value);

} // namespace engine
