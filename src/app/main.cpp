#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"

int main(int argc, char** argv) {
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
