#pragma once

#include "window/layout/window_layout.h"

#include <span>

// The window's controls, one row each: what the window builds in
// layout::Build, and what a benchmark builds plainly for comparison.
namespace layout {

enum class Kind { Panel, Picture, Label, TextBox, MultiLineTextBox, Button, Combo, Image, Line };

enum Style : unsigned {
    Plain = 0,
    Centred = 1u << 0,
    Red = 1u << 1,
    Hidden = 1u << 2,  // shown later by the program
    Sunken = 1u << 3,  // a picture box with a border
    Opaque = 1u << 4,  // a label that changes often: it fills its own grey and repaints only its text
};

struct Control {
    Kind kind;
    const char* name;      // the objectName; arrays as "txtValue(0)"
    const char* container; // nullptr: the window itself
    const char* text;      // caption, default text, image resource or combo items ("a|b|c")
    int left, top, width, height;
    unsigned style = Plain;
    Font font = Font::Window;
    const char* tooltip = nullptr;
};

// Every control, containers before what they hold, in the order they are made
// (later siblings lie in front of earlier ones).
std::span<const Control> Controls();

} // namespace layout
