// TEMPORARY: a minimal engine::Settings until the real one is on main; removed at that merge.
#include <map>

#include "platform/Settings.h"

namespace engine {
namespace {
// Shared by the process: values stay until Reset, so a test that overrides one must reset it.
std::map<std::string, std::string> s_overrides;
}

// Reads neither file, so Override is the only source of values.
void Settings::Load(const std::filesystem::path&, const std::filesystem::path&) {}
void Settings::Override(const std::string& p_name, const std::string& p_value) {
    s_overrides[p_name] = p_value;
}
void Settings::Reset() {
    s_overrides.clear();
}

std::optional<std::string> Settings::Find(const std::string& p_name) {
    const auto found = s_overrides.find(p_name);
    return found == s_overrides.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::string Settings::Text(const std::string& p_name, const std::string& p_default) {
    return Find(p_name).value_or(p_default);
}
int Settings::Int(const std::string& p_name, int p_default) {
    const auto value = Find(p_name);
    // Only a missing name gives the default. Text that does not begin with a number makes
    // std::stoi throw.
    return value ? std::stoi(*value) : p_default;
}
double Settings::Number(const std::string& p_name, double p_default) {
    const auto value = Find(p_name);
    return value ? std::stod(*value) : p_default;
}
bool Settings::Flag(const std::string& p_name, bool p_default) {
    const auto value = Find(p_name);
    // Just the exact text "true" counts. "1" gives false, even when the default is true.
    return value ? *value == "true" : p_default;
}
} // namespace engine
