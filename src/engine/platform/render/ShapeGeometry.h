#pragma once

#include <SDL2/SDL_render.h>

#include <vector>

#include "platform/scene/Affine.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Image.h"

namespace engine {

// Triangles for rectangles, rounded rectangles and circles, with a feathered edge so that
// curves and turned edges look smooth without multisampling.
class ShapeGeometry {
public:
    // The outline of a shape in canvas units (y up), counter-clockwise. p_pixelsPerUnit
    // decides how many segments a curve needs to look round.
    static std::vector<Vec2> Outline(Image::Shape p_shape, const Rect& p_rect, float p_cornerRadius,
                                     float p_pixelsPerUnit);
    // Keeps the part of a convex polygon left of x = p_maxX (horizontal fills).
    static std::vector<Vec2> ClipRight(const std::vector<Vec2>& p_polygon, float p_maxX);

    // Appends a filled convex polygon given in pixels. With a feather the edge fades from the
    // colour to nothing over that many pixels, centred on the outline; 0 draws a hard edge.
    static void Fill(const std::vector<Vec2>& p_pixels, SDL_Color p_color, float p_featherPixels,
                     std::vector<SDL_Vertex>& p_vertices, std::vector<int>& p_indices);

    static std::vector<Vec2> Transformed(const std::vector<Vec2>& p_points, const Affine& p_map);
};

} // namespace engine
