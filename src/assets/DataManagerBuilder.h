#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Data {
class DataManager;

// The play scene's data manager with the data assets it holds.
DataManager& BuildDataManager(engine::GameObject& p_parent);
} // namespace Tessory::Data
