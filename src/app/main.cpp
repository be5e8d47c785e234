#include <cstdio>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/Application.h"

// NOTE: SDL's desktop integration leaves a buffer of the system's D-Bus library behind at
// exit; the leak checker of sanitised builds would fail every windowed run on it.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): the sanitizer's name
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One heap for every thread: the loading and network threads allocate in bursts, and
    // what they free is then reused by the frames instead of staying resident in their own
    // arenas. The threads seldom allocate at the same time.
    mallopt(M_ARENA_MAX, 1);
#endif
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    Application::Options options;
    std::string error;
    if (!Application::ParseOptions(arguments, options, error)) {
        std::fprintf(stderr, "fivefold: %s\n\n%s", error.c_str(), Application::Usage().c_str());
        return Application::EXIT_BAD_OPTIONS;
    }
    if (options.help) {
        std::fputs(Application::Usage().c_str(), stdout);
        return Application::EXIT_DONE;
    }
    return Application::Run(options);
}
