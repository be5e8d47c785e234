#pragma once

#include <vector>

namespace engine {

class Canvas;
class GameObject;
class Graphic;

// The order in which canvases and their graphics are drawn; input walks it backwards.
class UiTraversal {
public:
    // Active, enabled canvases: by sort order, then by their place in the scene tree.
    static std::vector<Canvas*> CanvasesInOrder();
    // Active objects under the canvas, parents before children, skipping nested canvases.
    static void GraphicsInOrder(Canvas& p_canvas, std::vector<Graphic*>& p_out);
    static void ObjectsInOrder(Canvas& p_canvas, std::vector<GameObject*>& p_out);
};

} // namespace engine
