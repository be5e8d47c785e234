/*
 * Flattens the scene tree into draw-order lists by depth-first recursion, so a parent lands before
 * its children. CanvasesInOrder gathers canvases from the world's roots and sorts them;
 * ObjectsInOrder lists what one canvas draws, and GraphicsInOrder picks the enabled graphics out
 * of that list. An inactive or destroyed object ends the descent and so hides its whole subtree.
 */
#include "platform/ui/UiTraversal.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace engine {
namespace {
void CollectCanvases(GameObject& p_object, std::vector<Canvas*>& p_out) {
    if (!p_object.ActiveSelf() || p_object.IsDestroyed()) {
        return;
    }
    // A disabled canvas is not listed, but the walk goes on below it and can still find an enabled
    // nested one.
    if (auto* canvas = p_object.GetComponent<Canvas>(); canvas != nullptr && canvas->enabled) {
        p_out.push_back(canvas);
    }
    for (const auto& child : p_object.Children()) {
        CollectCanvases(*child, p_out);
    }
}

void CollectObjects(GameObject& p_object, std::vector<GameObject*>& p_out, bool p_isRoot) {
    if (!p_object.ActiveSelf() || p_object.IsDestroyed()) {
        return;
    }
    // The starting object carries the Canvas itself; without the flag the list would come out
    // empty.
    if (!p_isRoot && p_object.GetComponent<Canvas>() != nullptr) {
        return; // a nested canvas draws on its own
    }
    p_out.push_back(&p_object);
    for (const auto& child : p_object.Children()) {
        CollectObjects(*child, p_out, false);
    }
}
} // namespace

std::vector<Canvas*> UiTraversal::CanvasesInOrder() {
    std::vector<Canvas*> canvases;
    for (const auto& root : World::Get().Roots()) {
        CollectCanvases(*root, canvases);
    }
    // Stable, so equal sort orders keep tree order: A, B, C with orders 1, 0, 1 become B, A, C.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return canvases;
}

void UiTraversal::ObjectsInOrder(Canvas& p_canvas, std::vector<GameObject*>& p_out) {
    CollectObjects(p_canvas.gameObject(), p_out, true);
}

void UiTraversal::GraphicsInOrder(Canvas& p_canvas, std::vector<Graphic*>& p_out) {
    std::vector<GameObject*> objects;
    ObjectsInOrder(p_canvas, objects);
    for (GameObject* object : objects) {
        for (const auto& component : object->Components()) {
            if (auto* graphic = dynamic_cast<Graphic*>(component.get());
                graphic != nullptr && graphic->enabled) {
                p_out.push_back(graphic);
            }
        }
    }
}

} // namespace engine
