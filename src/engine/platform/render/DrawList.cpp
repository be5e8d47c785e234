/*
 * Flattens the UI tree into a list of draw items in canvas units and condenses such a list into
 * one number. Build visits the nodes and hands their enabled images, texts and particle systems to
 * helpers that append to the list, so item order is visiting order. A closing pass makes
 * rectangles positive and drops what cannot be seen. Hash then reads the items in list order.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/scene/GameObject.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/UiWalk.h"

namespace engine {
namespace {
// Below this a graphic is invisible in 8-bit output.
constexpr float MIN_ALPHA = 0.5f / 255.0f;

// NaN fails every ordering comparison, so the size tests in Build would let it through; this check
// catches it along with infinities.
bool Finite(const Rect& p_rect) {
    return std::isfinite(p_rect.x) && std::isfinite(p_rect.y) && std::isfinite(p_rect.width) &&
           std::isfinite(p_rect.height);
}

Rect Normalised(Rect p_rect) {
    // A negative scale mirrors; draw the same area.
    if (p_rect.width < 0) {
        // The corner moves before the sign flips, because it needs the negative width: x 10 and
        // width -4 become x 6 and width 4.
        p_rect.x += p_rect.width;
        p_rect.width = -p_rect.width;
    }
    if (p_rect.height < 0) {
        p_rect.y += p_rect.height;
        p_rect.height = -p_rect.height;
    }
    return p_rect;
}

Color Clamped(Color p_color) {
    // Non-finite channels become 0 first, since std::clamp would hand NaN back; a NaN alpha thus
    // ends as 0 and Build drops the item.
    auto c = [](float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); };
    return {c(p_color.r), c(p_color.g), c(p_color.b), c(p_color.a)};
}

void AddImage(const UiNode& p_node, const Image& p_image, DrawList& p_list) {
    DrawItem item;
    item.kind = p_image.shape == Image::Shape::Sprite ? DrawItem::Kind::Sprite : DrawItem::Kind::Shape;
    item.shape = p_image.shape;
    item.sprite = p_image.sprite;
    item.preserveAspect = p_image.preserveAspect;
    item.fillAmount = std::clamp(p_image.fillAmount, 0.0f, 1.0f);
    if (item.fillAmount <= 0) {
        return;
    }
    // The smaller axis scale sizes the corners, and its sign, which only mirrors, is ignored:
    // radius 10 at scale (2, -0.5) gives 5.
    const float scale = std::min(std::fabs(p_node.scale.x), std::fabs(p_node.scale.y));
    item.cornerRadius = std::max(0.0f, p_image.cornerRadius) * scale;
    item.rect = p_node.rect;
    item.rotation = p_node.rotation;
    item.color = Clamped(p_image.DrawnColor());
    item.color.a *= std::clamp(p_node.groupAlpha, 0.0f, 1.0f);
    item.source = &p_image.gameObject();
    p_list.Items().push_back(std::move(item));
}

void AddLabel(const UiNode& p_node, const Text& p_text, DrawList& p_list) {
    if (p_text.text.empty() || p_text.fontSize <= 0) {
        return;
    }
    DrawItem item;
    item.kind = DrawItem::Kind::Label;
    item.text = p_text.text;
    item.fontSize = p_text.fontSize;
    item.scale = std::fabs(p_node.scale.y);
    item.alignment = p_text.alignment;
    item.bestFit = p_text.bestFit;
    item.rect = p_node.rect;
    // MarginFor receives the width with the horizontal scale divided out, and its result is scaled
    // back: a label 200 wide at scale 2 asks for width 100, and an answer of 8 becomes 16. The
    // floor of 1e-6 avoids dividing by a zero scale.
    item.margin = p_text.MarginFor(p_node.rect.width / std::max(1e-6f, std::fabs(p_node.scale.x))) *
                  std::fabs(p_node.scale.x);
    item.rotation = p_node.rotation;
    item.color = Clamped(p_text.DrawnColor());
    item.color.a *= std::clamp(p_node.groupAlpha, 0.0f, 1.0f);
    item.source = &p_text.gameObject();
    p_list.Items().push_back(std::move(item));
}

// One shape per live particle, in the emitter's space.
void AddParticles(const UiNode& p_node, const ParticleSystem& p_system, DrawList& p_list) {
    const Vec2 pivot{p_node.rect.x + p_node.rect.width * p_system.rectTransform().pivot.x,
                     p_node.rect.y + p_node.rect.height * p_system.rectTransform().pivot.y};
    const Color tint = p_system.DrawnColor();
    const float alpha = std::clamp(p_node.groupAlpha, 0.0f, 1.0f);
    for (const Particle& particle : p_system.Particles()) {
        DrawItem item;
        item.kind = DrawItem::Kind::Shape;
        item.shape = particle.shape == ParticleShape::Circle ? Image::Shape::Circle : Image::Shape::Rectangle;
        item.rect = ParticleSystem::ParticleCanvasRect(particle, pivot, p_node.scale);
        // The particle turns about the centre of its own rectangle, so the rectangle has to be set
        // before this line.
        item.rotation = p_node.rotation * Affine::Rotation(particle.rotation, item.rect.Center());
        item.color = Clamped(particle.color * tint);
        item.color.a *= alpha;
        item.source = &p_system.gameObject();
        p_list.Items().push_back(std::move(item));
    }
}

// FNV-1a over the bytes that decide what is drawn.
struct Hasher {
    std::uint64_t value = 1469598103934665603ULL;
    void Bytes(const void* p_data, std::size_t p_size) {
        const auto* bytes = static_cast<const unsigned char*>(p_data);
        for (std::size_t i = 0; i < p_size; ++i) {
            value = (value ^ bytes[i]) * 1099511628211ULL;
        }
    }
    void Float(float p_value) {
        std::uint32_t bits;
        // Hashing the bit pattern makes 0.0 and -0.0 count as different although they compare
        // equal.
        std::memcpy(&bits, &p_value, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Text(const std::string& p_text) {
        // The length goes in first so that neighbouring strings cannot run together: "ab", "c" and
        // "a", "bc" feed different bytes.
        const std::uint64_t size = p_text.size();
        Bytes(&size, sizeof size);
        Bytes(p_text.data(), p_text.size());
    }
};
} // namespace

DrawList DrawList::Build() {
    DrawList list;
    UiWalk::Visit([&list](const UiNode& p_node) {
        if (p_node.groupAlpha < MIN_ALPHA) {
            return;
        }
        for (const auto& component : p_node.object->Components()) {
            if (!component->enabled) {
                continue;
            }
            if (auto* image = dynamic_cast<const Image*>(component.get())) {
                AddImage(p_node, *image, list);
            } else if (auto* text = dynamic_cast<const Text*>(component.get())) {
                AddLabel(p_node, *text, list);
            } else if (auto* particles = dynamic_cast<const ParticleSystem*>(component.get())) {
                AddParticles(p_node, *particles, list);
            }
        }
    });
    // Rectangles are normalised before the size test, otherwise a mirrored item of width -4 would
    // count as empty. Alpha is tested again because it now includes the item's own colour: 0.04
    // under a group alpha of 0.04 gives 0.0016, below the limit of about 0.00196, though each
    // passes alone.
    std::erase_if(list._items, [](DrawItem& p_item) {
        p_item.rect = Normalised(p_item.rect);
        return p_item.color.a < MIN_ALPHA || !Finite(p_item.rect) || p_item.rect.width <= 0 ||
               p_item.rect.height <= 0;
    });
    return list;
}

std::uint64_t DrawList::Hash() const {
    Hasher h;
    for (const DrawItem& item : _items) {
        const auto kind = static_cast<std::uint8_t>(item.kind);
        const auto shape = static_cast<std::uint8_t>(item.shape);
        const auto alignment = static_cast<std::uint8_t>(item.alignment);
        // One bit per flag keeps the combinations apart: 1 for preserveAspect alone, 2 for bestFit
        // alone, 3 for both.
        const std::uint8_t flags = (item.preserveAspect ? 1 : 0) | (item.bestFit ? 2 : 0);
        h.Bytes(&kind, 1);
        h.Bytes(&shape, 1);
        h.Bytes(&alignment, 1);
        h.Bytes(&flags, 1);
        // Fields are hashed one by one, which keeps struct padding and the source pointer out. A
        // new field that affects drawing must be added here, or a change to it would leave the
        // hash the same.
        for (float v : {item.rect.x, item.rect.y, item.rect.width, item.rect.height, item.rotation.a,
                        item.rotation.b, item.rotation.c, item.rotation.d, item.rotation.e, item.rotation.f,
                        item.color.r, item.color.g, item.color.b, item.color.a, item.cornerRadius,
                        item.fillAmount, item.fontSize, item.scale, item.margin}) {
            h.Float(v);
        }
        h.Text(item.sprite);
        h.Text(item.text);
    }
    return h.value;
}

} // namespace engine
