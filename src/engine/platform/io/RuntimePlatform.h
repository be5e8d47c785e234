#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsEditor,
    WindowsPlayer,
    OSXPlayer,
    LinuxPlayer,
};

// The platform the game runs on, as the build knows it.
class Platform {
public:
    static RuntimePlatform Current();
    // Test hook: Current() returns p_platform until called again with nullopt. Set it before
    // any other thread reads it.
    static void Override(std::optional<RuntimePlatform> p_platform);
    static std::string_view Name(RuntimePlatform p_platform);
};

} // namespace engine
