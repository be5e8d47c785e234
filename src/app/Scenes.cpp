#include "app/Scenes.h"

#include <string>

#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/CanvasScaler.h"
#include "platform/Color.h"
#include "platform/GameObject.h"
#include "platform/GraphicRaycaster.h"
#include "platform/Image.h"
#include "platform/SceneManager.h"
#include "platform/Text.h"

// A placeholder scene until the game's own scenes exist: a title, a counter and a button.
const char* const START_SCENE = "Scene_Demo";

namespace {
using namespace engine;

Text& Label(GameObject& p_parent, const std::string& p_name, const std::string& p_text, float p_size,
            Vec2 p_position, Vec2 p_box, Color p_color) {
    GameObject& object = GameObject::Create(p_name, &p_parent);
    object.Rect().Place({0.5f, 0.5f}, p_position, p_box);
    Text& text = object.AddComponent<Text>();
    text.text = p_text;
    text.fontSize = p_size;
    text.color = p_color;
    return text;
}

void BuildDemo() {
    GameObject& canvasObject = GameObject::Create("Canvas");
    canvasObject.Rect().Stretch();
    canvasObject.AddComponent<Canvas>();
    canvasObject.AddComponent<CanvasScaler>();
    canvasObject.AddComponent<GraphicRaycaster>();

    GameObject& background = GameObject::Create("Background", &canvasObject);
    background.Rect().Stretch();
    background.AddComponent<Image>().color = Color::FromHex(0x1E2A3A);

    Label(canvasObject, "Title", "Fivefold", 120, {0, 520}, {900, 180}, Color::FromHex(0xFFFFFF));
    Text& counter = Label(canvasObject, "Counter", "0", 96, {0, 120}, {600, 140}, Color::FromHex(0xF5C542));

    GameObject& badge = GameObject::Create("Badge", &canvasObject);
    badge.Rect().Place({0.5f, 0.5f}, {0, 300}, {120, 120});
    Image& badgeImage = badge.AddComponent<Image>();
    badgeImage.shape = Image::Shape::Circle;
    badgeImage.color = Color::FromHex(0x6AAA64);

    GameObject& buttonObject = GameObject::Create("SubmitButton", &canvasObject);
    buttonObject.Rect().Place({0.5f, 0.5f}, {0, -200}, {560, 160});
    Image& buttonImage = buttonObject.AddComponent<Image>();
    buttonImage.shape = Image::Shape::RoundedRectangle;
    buttonImage.cornerRadius = 48;
    buttonImage.color = Color::FromHex(0x538D4E);
    Button& button = buttonObject.AddComponent<Button>();
    button.targetGraphic = &buttonImage;
    Label(buttonObject, "Label", "PRESS", 64, {0, 0}, {500, 120}, Color::FromHex(0xFFFFFF));
    button.AddListener([&counter] { counter.text = std::to_string(std::stoi(counter.text) + 1); });

    Label(canvasObject, "Hint", "Click the button or press Enter", 40, {0, -420}, {1000, 80},
          Color::FromHex(0xAAB4C0));
}
} // namespace

void RegisterScenes() {
    SceneManager::Register(START_SCENE, BuildDemo);
}
