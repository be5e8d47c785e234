/*
 * Turns a shape into an outline of points and an outline into triangles for SDL_RenderGeometry. A
 * caller takes the outline in canvas units, may cut it at an x for a partial fill, maps it to
 * pixels and passes it to Fill, which appends to vertex and index lists that can already hold
 * other shapes. Both the cut and the fill rely on the polygon being convex. Near-equal
 * neighbouring points are dropped on the way, because an edge of no length has no normal.
 */
#include "platform/render/ShapeGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float PI = 3.14159265358979f;

// A quarter turn of radius 10 pixels is an arc of 15.7, which gives 6 segments; the full circle
// gives 21. The cap of 64 is reached once the arc is longer than 189 pixels.
int SegmentsFor(float p_radiusPixels, float p_sweep) {
    // About one segment per 3 pixels of arc, at least a few per quarter.
    const float arc = std::fabs(p_radiusPixels * p_sweep);
    return std::clamp(static_cast<int>(std::ceil(arc / 3.0f)), 3, 64);
}

// Adds p_segments + 1 points, both ends included, so arcs that meet leave the same point twice and
// the caller must remove one.
void Arc(std::vector<Vec2>& p_out, Vec2 p_centre, float p_rx, float p_ry, float p_from, float p_to,
         int p_segments) {
    for (int i = 0; i <= p_segments; ++i) {
        const float t = p_from + (p_to - p_from) * static_cast<float>(i) / static_cast<float>(p_segments);
        p_out.push_back({p_centre.x + p_rx * std::cos(t), p_centre.y + p_ry * std::sin(t)});
    }
}

// Shoelace sum: positive when the points run counter-clockwise with y up, negative the other way
// round. The modulo closes the polygon from the last point to the first.
float SignedArea(const std::vector<Vec2>& p_polygon) {
    float area = 0;
    for (std::size_t i = 0; i < p_polygon.size(); ++i) {
        const Vec2 a = p_polygon[i];
        const Vec2 b = p_polygon[(i + 1) % p_polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

std::vector<Vec2> WithoutRepeats(const std::vector<Vec2>& p_polygon) {
    std::vector<Vec2> out;
    out.reserve(p_polygon.size());
    for (const Vec2 p : p_polygon) {
        if (out.empty() || (p - out.back()).Length() > 1e-3f) {
            out.push_back(p);
        }
    }
    // The loop above compares neighbours only; the end of the list may still coincide with its
    // start.
    while (out.size() > 1 && (out.front() - out.back()).Length() <= 1e-3f) {
        out.pop_back();
    }
    return out;
}

SDL_Vertex Vertex(Vec2 p_point, SDL_Color p_color) {
    return SDL_Vertex{SDL_FPoint{p_point.x, p_point.y}, p_color, SDL_FPoint{0, 0}};
}
} // namespace

std::vector<Vec2> ShapeGeometry::Outline(Image::Shape p_shape, const Rect& p_rect, float p_cornerRadius,
                                         float p_pixelsPerUnit) {
    std::vector<Vec2> outline;
    const float x0 = p_rect.x;
    const float y0 = p_rect.y;
    const float x1 = p_rect.x + p_rect.width;
    const float y1 = p_rect.y + p_rect.height;
    switch (p_shape) {
    case Image::Shape::Circle: {
        const Vec2 centre = p_rect.Center();
        const float rx = p_rect.width / 2;
        const float ry = p_rect.height / 2;
        const int segments = SegmentsFor(std::max(rx, ry) * p_pixelsPerUnit, 2 * PI);
        Arc(outline, centre, rx, ry, 0, 2 * PI, segments);
        outline.pop_back(); // the last point repeats the first
        break;
    }
    case Image::Shape::RoundedRectangle: {
        // The radius stops at half the shorter side: a 100 x 20 box asked for 30 gets 10. The arcs
        // on the short sides then meet, and WithoutRepeats removes the doubled points. A radius of
        // 0 or less falls through to the plain rectangle.
        const float r = std::min({p_cornerRadius, p_rect.width / 2, p_rect.height / 2});
        if (r > 0) {
            const int segments = SegmentsFor(r * p_pixelsPerUnit, PI / 2);
            Arc(outline, {x1 - r, y0 + r}, r, r, -PI / 2, 0, segments);
            Arc(outline, {x1 - r, y1 - r}, r, r, 0, PI / 2, segments);
            Arc(outline, {x0 + r, y1 - r}, r, r, PI / 2, PI, segments);
            Arc(outline, {x0 + r, y0 + r}, r, r, PI, 3 * PI / 2, segments);
            break;
        }
        [[fallthrough]];
    }
    case Image::Shape::Rectangle:
    case Image::Shape::Sprite:
        outline = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        break;
    }
    return WithoutRepeats(outline);
}

// Walks the edges once, keeping the points inside and adding one point wherever an edge crosses
// the limit. A polygon wholly to the right comes back empty, which Fill ignores.
std::vector<Vec2> ShapeGeometry::ClipRight(const std::vector<Vec2>& p_polygon, float p_maxX) {
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < p_polygon.size(); ++i) {
        const Vec2 a = p_polygon[i];
        const Vec2 b = p_polygon[(i + 1) % p_polygon.size()];
        const bool aIn = a.x <= p_maxX;
        const bool bIn = b.x <= p_maxX;
        if (aIn) {
            out.push_back(a);
        }
        if (aIn != bIn) {
            // The two ends lie on different sides, so b.x - a.x is not zero. From x = 0 to 10 with
            // the limit at 4, t is 0.4.
            const float t = (p_maxX - a.x) / (b.x - a.x);
            out.push_back({p_maxX, a.y + (b.y - a.y) * t});
        }
    }
    return WithoutRepeats(out);
}

std::vector<Vec2> ShapeGeometry::Transformed(const std::vector<Vec2>& p_points, const Affine& p_map) {
    std::vector<Vec2> out;
    out.reserve(p_points.size());
    for (const Vec2 p : p_points) {
        out.push_back(p_map.Apply(p));
    }
    return out;
}

void ShapeGeometry::Fill(const std::vector<Vec2>& p_pixels, SDL_Color p_color, float p_featherPixels,
                         std::vector<SDL_Vertex>& p_vertices, std::vector<int>& p_indices) {
    const std::vector<Vec2> polygon = WithoutRepeats(p_pixels);
    const std::size_t n = polygon.size();
    if (n < 3) {
        return;
    }
    const float area = SignedArea(polygon);
    // Points on one line enclose nothing and give no orientation to tell outside from inside.
    if (std::fabs(area) < 1e-4f) {
        return;
    }
    // Makes the normals below point outwards whichever way the polygon runs; mapping to pixels may
    // have mirrored it.
    const float orientation = area > 0 ? 1.0f : -1.0f;
    Vec2 centre{};
    for (const Vec2 p : polygon) {
        centre = centre + p;
    }
    centre = centre * (1.0f / static_cast<float>(n));

    // Feathering needs room: a shape thinner than two feathers is drawn hard-edged.
    float minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY;
    for (const Vec2 p : polygon) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const bool feather =
        p_featherPixels > 0 && maxX - minX > 2 * p_featherPixels && maxY - minY > 2 * p_featherPixels;

    // Indices count from the start of the shared list, so they are offset by the vertices already
    // there.
    const int base = static_cast<int>(p_vertices.size());
    p_vertices.push_back(Vertex(centre, p_color));
    if (!feather) {
        for (const Vec2 p : polygon) {
            p_vertices.push_back(Vertex(p, p_color));
        }
        for (std::size_t i = 0; i < n; ++i) {
            p_indices.insert(p_indices.end(), {base, base + 1 + static_cast<int>(i),
                                               base + 1 + static_cast<int>((i + 1) % n)});
        }
        return;
    }

    // Outward unit normal of each edge i (from point i to point i+1).
    std::vector<Vec2> normals(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 edge = polygon[(i + 1) % n] - polygon[i];
        const float length = edge.Length();
        normals[i] =
            length > 0 ? Vec2{edge.y * orientation / length, -edge.x * orientation / length} : Vec2{};
    }
    SDL_Color clear = p_color;
    clear.a = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 before = normals[(i + n - 1) % n];
        const Vec2 after = normals[i];
        // Miter: moving both adjacent edges half a feather along their normals.
        const float denominator = std::max(0.2f, 1.0f + before.x * after.x + before.y * after.y);
        // At a square corner the denominator is 1 and the point moves half a feather along each
        // normal; on a straight run the normals add up to length 2, divided by 2. The floor of 0.2
        // keeps a sharp corner from shooting out further than about 1.6 feathers.
        const Vec2 miter = (before + after) * (0.5f * p_featherPixels / denominator);
        p_vertices.push_back(Vertex(polygon[i] - miter, p_color)); // inner: base + 1 + 2i
        p_vertices.push_back(Vertex(polygon[i] + miter, clear));   // outer: base + 2 + 2i
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int inner = base + 1 + 2 * static_cast<int>(i);
        const int outer = inner + 1;
        const int nextInner = base + 1 + 2 * static_cast<int>((i + 1) % n);
        const int nextOuter = nextInner + 1;
        // Each edge gets one triangle of the solid fan around the centre, then two for the band
        // that fades from the inner ring to the transparent outer one.
        p_indices.insert(p_indices.end(), {base, inner, nextInner});
        p_indices.insert(p_indices.end(), {inner, outer, nextOuter, inner, nextOuter, nextInner});
    }
}

} // namespace engine
