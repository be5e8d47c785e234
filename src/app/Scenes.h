#pragma once

// The two scenes: the start scene holds the game manager, which loads the play scene.
inline constexpr const char* START_SCENE = "Scene_Start";
inline constexpr const char* GAME_SCENE = "Scene_Game";

// Registers the builder of every scene with the scene manager.
void RegisterScenes();

// The builders, also for tests that compose a scene of their own.
void BuildStartScene();
void BuildGameScene();
