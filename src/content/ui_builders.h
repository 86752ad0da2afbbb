#pragma once
// The building blocks every canvas of the game is made of: a rectangle element, an image, a
// label, a button, a full-screen panel, an on/off toggle and the screen canvas itself. Sizes and
// positions are in the canvas's units (reference pixels on a screen canvas, world units on a
// world canvas); `at` is where the element's centre sits from its parent's centre, y up.
//
// Each helper adds its components in a fixed order, so a builder that uses them makes the same
// objects in the same order on every run (creation order is find and update order).
#include <string>

#include "platform/math.h"

namespace fl {

class World;
class Transform;
class GameObject;
class Image;
class Text;
class Button;

// The root of a screen-space canvas spanning the whole reference canvas.
GameObject* ScreenCanvas(World& w, const char* name, int sortingOrder = 0);

// A child of `parent` with a RectTransform of the given size, placed at `at`.
GameObject* Element(World& w, Transform& parent, const char* name, Vec2 size, Vec2 at, bool shown = true);

// Draws a sprite (none: a plain rectangle) on `g`; a press on it belongs to the UI when
// `takesPresses`.
Image* AddImage(GameObject* g, Color c, bool takesPresses, const char* sprite = "");

// A label on `g` that lets presses through to what lies under it.
Text* AddText(GameObject* g, const std::string& text, float size, Color c = Color::white());

// A rounded button with its label in a child "Label".
Button* AddButton(World& w, Transform& parent, const char* name, Vec2 size, Vec2 at, const std::string& label,
                  Color c, bool shown = true);

// A full-screen panel with its title in a child "Title", hidden until the game shows it; it
// takes every press while it is up.
GameObject* Panel(World& w, Transform& parent, const char* name, const std::string& title, Color c);

// A button with two children: "On" (child 0) shown while the setting is on, "Off" (child 1)
// while it is off.
GameObject* Toggle(World& w, Transform& parent, const char* name, Vec2 at, const std::string& label);

}  // namespace fl
