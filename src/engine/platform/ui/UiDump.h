#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Letterbox.h"

namespace engine {

// The visible user-interface tree as JSON: for each active, not fully faded object in draw
// order its path, its rectangle on the screen (pixels, top-left origin), its label text,
// image colour and whether its button can be pressed; and the game's open screens.
class UiDump {
public:
    // The game names its open screens, bottom to top.
    static inline std::function<std::vector<std::string>()> openScreenNames;

    static nlohmann::ordered_json Build(const Letterbox& p_output);
    static bool Write(const std::filesystem::path& p_file, const Letterbox& p_output, std::string& p_error);
};

} // namespace engine
