#pragma once

#include <functional>
#include <string>

namespace engine {

// Scenes are built by registered builder functions (the "editor"): they create the objects
// and set every field, reference, colour and list.
class SceneManager {
public:
    using Builder = std::function<void()>;

    static void Register(const std::string& p_name, Builder p_builder);
    static void UnregisterAll();

    // Destroys every object not marked to survive and builds the named scene. Inside a
    // frame this happens at the frame's end; new components wake at the next frame.
    static void LoadScene(const std::string& p_name);
    static const std::string& ActiveSceneName();

    // Engine hook: performs a load requested during the frame.
    static void ApplyPendingLoad();
    static void Reset();
};

} // namespace engine
