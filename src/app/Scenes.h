#pragma once

// The game's scenes, registered with the scene manager before the first one loads.
void RegisterScenes();
// The scene the application loads first.
extern const char* const START_SCENE;
