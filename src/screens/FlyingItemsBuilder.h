#pragma once

#include <functional>
#include <string>

#include "platform/scene/Color.h"
#include "platform/scene/Vector.h"

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class FlyingItemsManager;

// Builds pools of flying items for the screens.
class FlyingItemsBuilder {
public:
    FlyingItemsBuilder() = delete;

    static constexpr int DEFAULT_POOL_SIZE = 8;
    static constexpr float COIN_SIZE = 84;
    static inline const engine::Color COIN_RIM = engine::Color::FromHex(0xC98A17);
    static inline const engine::Color COIN_FACE = engine::Color::FromHex(0xFFC83D);
    static inline const engine::Color COIN_INNER = engine::Color::FromHex(0xF2A91E);
    static inline const engine::Color COIN_SHINE = engine::Color::FromHex(0xFFF1C2);

    // Draws one item on an empty object of the given size (its own images, as children).
    using ItemLook = std::function<void(engine::GameObject& p_item, engine::Vec2 p_size)>;

    // A pool of p_poolSize items named "<p_itemName><i>" under an object named p_name that
    // covers p_parent. Put it last among its siblings so that the items fly over them. The
    // items take no taps.
    static FlyingItemsManager& Build(engine::GameObject& p_parent, int p_poolSize = DEFAULT_POOL_SIZE,
                                     std::string p_name = "FlyingCoins",
                                     const std::string& p_itemName = "FlyingCoin",
                                     engine::Vec2 p_itemSize = {COIN_SIZE, COIN_SIZE},
                                     const ItemLook& p_look = DrawCoin);

    // The game's gold coin: a rim, the face, an inner ring and a glint.
    static void DrawCoin(engine::GameObject& p_item, engine::Vec2 p_size);
};

} // namespace Tessory::Managers
