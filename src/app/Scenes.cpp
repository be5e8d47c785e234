#include "app/Scenes.h"

#include "ads/AdsBuilder.h"
#include "app/DebugManager.h"
#include "app/GameManager.h"
#include "app/SoftCloseManager.h"
#include "assets/DataManagerBuilder.h"
#include "audio/AudioManagerBuilder.h"
#include "core/DailyPuzzleManager.h"
#include "net/ApiManagerBuilder.h"
#include "net/InternetCheckBuilder.h"
#include "platform/io/Settings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/CanvasScaler.h"
#include "screens/NotchSafeArea.h"
#include "screens/NotchSafeAreaBuilder.h"
#include "screens/SceneGameManager.h"
#include "screens/ScreenRegistry.h"
#include "screens/ScreensManager.h"
#include "screens/Toast.h"

namespace {
using engine::GameObject;
using Tessory::Managers::GameManager;
using Tessory::Managers::ScreensManager;
using Tessory::Managers::SoftCloseManager;

// Every manager of the play scene sits on its own object, named after it, under the
// scene's "Managers" root.
template <typename TManager>
TManager& AddManager(GameObject& p_managers, const char* p_name) {
    // The result is the component, not its object. Of the callers here, only BuildScreensManager
    // passes it on; the others add the manager for its effect in the scene.
    return GameObject::Create(p_name, &p_managers).AddComponent<TManager>();
}

ScreensManager& BuildScreensManager(GameObject& p_managers) {
    return AddManager<ScreensManager>(p_managers, "ScreensManager");
}

void BuildSoftCloseManager(GameObject& p_managers) {
    AddManager<SoftCloseManager>(p_managers, "SoftCloseManager");
}

// A development tool: only there when the setting asks for it.
void BuildDebugManager(GameObject& p_managers) {
    // Read while the scene is being built, so a later change of the setting does not add the
    // manager to a scene that already stands.
    if (engine::Settings::Flag("FIVEFOLD_DEBUG_KEYS", false)) {
        AddManager<DebugManager>(p_managers, "DebugManager");
    }
}

void BuildSceneGameManager(GameObject& p_managers) {
    AddManager<Tessory::Managers::SceneGameManager>(p_managers, "SceneGameManager");
}
} // namespace

// This scene gets no data manager. The static accessors of DataManager dereference its instance,
// so code that uses them needs a play scene whose data manager has woken.
void BuildStartScene() {
    GameObject::Create("GameManager").AddComponent<GameManager>();
}

void BuildGameScene() {
    // One call per part of the scene, in creation order. Execution order still comes first:
    // the data manager (-25) wakes and starts before everything else wherever it is built.
    GameObject& managers = GameObject::Create("Managers");
    Tessory::Data::BuildDataManager(managers);
    Tessory::Managers::BuildAdsManagers(managers);
    Tessory::Managers::BuildAudioManager(managers);
    ScreensManager& screens = BuildScreensManager(managers);
    BuildSoftCloseManager(managers);
    Tessory::Managers::BuildApiManager(managers);
    Tessory::Managers::BuildInternetCheck(managers);
    BuildDebugManager(managers);
    BuildSceneGameManager(managers);
    AddManager<Tessory::Managers::DailyPuzzleManager>(managers, "DailyPuzzleManager");
    // The screens, each on its own canvas, inside the container that the safe area fits.
    GameObject& screensRoot = GameObject::Create("Screens");
    screensRoot.Rect().Stretch();
    screensRoot.AddComponent<engine::CanvasScaler>();
    GameObject& safeArea = Tessory::Utility::BuildNotchSafeArea(screensRoot).gameObject();
    Tessory::Managers::ScreenRegistry::BuildAll(screens, safeArea);
    Tessory::Managers::BuildToast(safeArea);
}

void RegisterScenes() {
    // The functions are passed, not called. The names are the constants of the header, so code
    // that asks for a scene should use the same constants.
    engine::SceneManager::Register(START_SCENE, BuildStartScene);
    engine::SceneManager::Register(GAME_SCENE, BuildGameScene);
}
