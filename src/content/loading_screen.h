#pragma once
// The loading screen's canvas: a backdrop, the game's name, a progress bar and its percentage
// label, wired to the given loading behaviour (which sits on the canvas object).
//   Canvas/Background, Canvas/Title, Canvas/LoadingBar (slider; Fill shows the value),
//   Canvas/LoadingText ("0%" .. "100%")
namespace fl {
class World;
class GameObject;
class LoadingScreenBar;

// Builds the canvas and adds a T (a LoadingScreenBar) to it; returns the canvas object.
GameObject* BuildLoadingCanvas(World& world, LoadingScreenBar& (*addLoader)(GameObject& canvas));
}  // namespace fl
