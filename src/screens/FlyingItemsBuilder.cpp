/*
 * Builds a pool of hidden flying items and draws the coin they show by default. A full-size root
 * receives the manager, then each item is created centred, drawn by the look callback and handed
 * to that manager, which launches them later. Coins are plain circles stacked as children, so
 * creation order decides what covers what.
 */
#include "screens/FlyingItemsBuilder.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "screens/FlyingItemController.h"
#include "screens/FlyingItemsManager.h"

namespace Tessory::Managers {
namespace {
engine::Image& Disc(engine::GameObject& p_parent, const char* p_name, engine::Color p_color,
                    engine::Vec2 p_size, engine::Vec2 p_offset = {0, 0}) {
    engine::GameObject& object = engine::GameObject::Create(p_name, &p_parent);
    object.Rect().Place({0.5f, 0.5f}, p_offset, p_size);
    engine::Image& image = object.AddComponent<engine::Image>();
    image.shape = engine::Image::Shape::Circle;
    image.color = p_color;
    image.raycastTarget = false;
    return image;
}
} // namespace

FlyingItemsManager& FlyingItemsBuilder::Build(engine::GameObject& p_parent, int p_poolSize,
                                              std::string p_name, const std::string& p_itemName,
                                              engine::Vec2 p_itemSize, const ItemLook& p_look) {
    engine::GameObject& root = engine::GameObject::Create(std::move(p_name), &p_parent);
    root.Rect().Stretch();
    FlyingItemsManager& manager = root.AddComponent<FlyingItemsManager>();
    // A negative size gives an empty pool. Index, name suffix and place in flyingItems agree: with
    // the defaults, entry 3 is "FlyingCoin3".
    for (int i = 0; i < std::max(0, p_poolSize); ++i) {
        engine::GameObject& item = engine::GameObject::Create(p_itemName + std::to_string(i), &root);
        item.Rect().Place({0.5f, 0.5f}, {0, 0}, p_itemSize);
        // An empty look is allowed and leaves the item without images.
        if (p_look) {
            p_look(item, p_itemSize);
        }
        manager.flyingItems.push_back(&item.AddComponent<Utility::FlyingItemController>());
        // Built off: switched on only for a flight, never shown for a frame at the centre.
        item.SetActive(false);
    }
    return manager;
}

void FlyingItemsBuilder::DrawCoin(engine::GameObject& p_item, engine::Vec2 p_size) {
    Disc(p_item, "Rim", COIN_RIM, p_size);
    Disc(p_item, "Face", COIN_FACE, p_size * 0.86f);
    // The smaller face-coloured disc on top turns this one into a ring: on an 84-unit coin, 47.04
    // across against 36.96 leaves a band 5.04 wide.
    Disc(p_item, "Inner", COIN_INNER, p_size * 0.56f);
    Disc(p_item, "InnerFace", COIN_FACE, p_size * 0.44f);
    Disc(p_item, "Glint", COIN_SHINE, p_size * 0.16f, engine::Vec2{-0.2f, 0.2f} * p_size.x);
}

} // namespace Tessory::Managers
