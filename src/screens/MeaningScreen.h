#pragma once

#include <cstddef>

#include "platform/scene/Singleton.h"
#include "screens/ScreenBase.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace Tessory::Managers {

// The word just found and its meaning, as a small pop-up over the result screen.
class MeaningScreen : public ScreenBase, public engine::Singleton<MeaningScreen> {
public:
    static constexpr const char* BUTTON_NAME = "MeaningButton";
    // Characters a line of the meanings holds.
    static constexpr std::size_t DEFINITION_WIDTH = 34;

    static void Open();

    engine::GameObject* wordTiles = nullptr;
    engine::Text* definitionLabel = nullptr;

    void ShowScreen(bool p_Open) override;
    void CloseButton();

protected:
    void Awake() override;

private:
    void OnDestroy() override;
};

MeaningScreen& BuildMeaningScreen(engine::GameObject& p_parent);

} // namespace Tessory::Managers
