/*
 * Describes the visible interface as JSON, for reading the state of a run without looking at
 * pixels. Build records the scene and open screens, visits the interface nodes to add one entry
 * per object, and ends with the clipboard text. Write saves that description to a file and reports
 * failure through its result and error text.
 */
#include "platform/ui/UiDump.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/io/Clipboard.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiWalk.h"

namespace engine {
namespace {
// Half a step of an 8-bit channel: anything fainter rounds to 0 out of 255.
constexpr float MIN_ALPHA = 0.5f / 255.0f;

// Rounded as a double, so 12.34 is written as 12.3 without the stray digits of a widened float.
double Tenths(float p_value) {
    return std::round(static_cast<double>(p_value) * 10.0) / 10.0;
}

// Bounds on the output of the node's rectangle, turned as it is drawn.
nlohmann::ordered_json ScreenRect(const UiNode& p_node, const Letterbox& p_output) {
    const Affine map = p_output.CanvasToPixels() * p_node.rotation;
    const Rect& r = p_node.rect;
    // Starting from the infinities lets the first corner set all four bounds. Every corner is
    // needed once the node is turned: a 100 x 100 square at 45 degrees spans about 141.4 each way
    // at scale 1.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x, r.y + r.height},
                              Vec2{r.x + r.width, r.y + r.height}}) {
        const Vec2 p = map.Apply(corner);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return nlohmann::ordered_json::array(
        {Tenths(minX), Tenths(minY), Tenths(maxX - minX), Tenths(maxY - minY)});
}
} // namespace

nlohmann::ordered_json UiDump::Build(const Letterbox& p_output) {
    nlohmann::ordered_json dump;
    dump["scene"] = SceneManager::ActiveSceneName();
    dump["screens"] = nlohmann::ordered_json::array();
    // The callback may be unset; the list of screens is then present but empty.
    if (openScreenNames) {
        for (const std::string& name : openScreenNames()) {
            dump["screens"].push_back(name);
        }
    }
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    UiWalk::Visit([&](const UiNode& p_node) {
        if (p_node.groupAlpha < MIN_ALPHA) {
            return;
        }
        const GameObject& object = *p_node.object;
        nlohmann::ordered_json entry;
        entry["path"] = object.Path();
        entry["rect"] = ScreenRect(p_node, p_output);
        if (p_node.groupAlpha < 1) {
            // Keeps three decimals: 0.4567 becomes 45.67, then 45.7, then 0.457. Full alpha is
            // left out, so a missing key means 1.
            entry["alpha"] = Tenths(p_node.groupAlpha * 100) / 100;
        }
        // Here and below, a missing key means that the component is absent or disabled.
        if (auto* text = object.GetComponent<Text>(); text != nullptr && text->enabled) {
            entry["text"] = text->text;
        }
        if (auto* image = object.GetComponent<Image>(); image != nullptr && image->enabled) {
            entry["color"] = image->DrawnColor().Hex();
        }
        if (auto* button = object.GetComponent<Button>(); button != nullptr && button->enabled) {
            entry["interactable"] = button->IsInteractable();
        }
        objects.push_back(std::move(entry));
    });
    dump["objects"] = std::move(objects);
    dump["clipboard"] = Clipboard::Text();
    return dump;
}

bool UiDump::Write(const std::filesystem::path& p_file, const Letterbox& p_output, std::string& p_error) {
    // Binary mode keeps the line ends the same on each platform.
    std::ofstream out(p_file, std::ios::binary | std::ios::trunc);
    if (!out) {
        p_error = "cannot write " + p_file.string();
        return false;
    }
    out << Build(p_output).dump(2) << '\n';
    // Pushes buffered data out now, so a failed write shows in the check below and not unseen in
    // the destructor.
    out.flush();
    if (!out) {
        p_error = "cannot write " + p_file.string();
        return false;
    }
    return true;
}

} // namespace engine
