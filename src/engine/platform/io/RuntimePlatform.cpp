/*
 * Tells the game which platform it runs on: a constant picked by the preprocessor, unless a test
 * has set an override, which Current prefers.
 */
#include "platform/io/RuntimePlatform.h"

namespace engine {
namespace {
std::optional<RuntimePlatform> s_override;

constexpr RuntimePlatform BUILT_FOR =
#if defined(__ANDROID__)
    RuntimePlatform::Android;
#elif defined(__APPLE__)
    RuntimePlatform::IPhonePlayer;
#elif defined(_WIN32)
    RuntimePlatform::WindowsPlayer;
#else
    // Any target that defines none of the macros above counts as LinuxPlayer.
    RuntimePlatform::LinuxPlayer;
#endif
} // namespace

RuntimePlatform Platform::Current() {
    return s_override.value_or(BUILT_FOR);
}

void Platform::Override(std::optional<RuntimePlatform> p_platform) {
    // Passing nullopt empties the override, so Current falls back to BUILT_FOR.
    s_override = p_platform;
}

std::string_view Platform::Name(RuntimePlatform p_platform) {
    switch (p_platform) {
    case RuntimePlatform::Android:
        return "Android";
    case RuntimePlatform::IPhonePlayer:
        return "IPhonePlayer";
    case RuntimePlatform::WindowsEditor:
        return "WindowsEditor";
    case RuntimePlatform::WindowsPlayer:
        return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer:
        return "OSXPlayer";
    case RuntimePlatform::LinuxPlayer:
        return "LinuxPlayer";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "LinuxPlayer";
}

} // namespace engine
