/*
 * Overrides one environment variable for the length of a scope, with the same step setting the new
 * value and putting the old one back.
 */
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace fivefold_test {

// Sets (or, with nullopt, removes) an environment variable and restores it when destroyed.
class ScopedEnv {
public:
    ScopedEnv(std::string p_name, const std::optional<std::string>& p_value) : _name(std::move(p_name)) {
        if (const char* old = getenv(_name.c_str())) {
            // Copied, since setenv may invalidate getenv's pointer. A variable that was unset
            // leaves _old empty and is removed again at the end.
            _old = old;
        }
        Apply(p_value);
    }
    ~ScopedEnv() { Apply(_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& p_value) {
        if (p_value) {
            setenv(_name.c_str(), p_value->c_str(), 1);
        } else {
            unsetenv(_name.c_str());
        }
    }
    std::string _name;
    std::optional<std::string> _old;
};

} // namespace fivefold_test
