#pragma once

#include <QColor>

#include <span>

class QWidget;

// The window's controls, each with its place and size in twips (1/1440 inch;
// 15 twips make one logical pixel), its caption or default text and its looks.
namespace layout {

enum class Kind { Panel, Picture, Label, TextBox, MultiLineTextBox, Button, Combo, Image, Line };

enum Style : unsigned {
    Plain = 0,
    Centred = 1u << 0,
    Red = 1u << 1,
    Hidden = 1u << 2,  // shown later by the program
    Sunken = 1u << 3,  // a picture box with a border
    Opaque = 1u << 4,  // a label that fills its own grey: it changes often
};

enum class Font { Window, DisplayCaption, DisplayValue, QueryButton };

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

std::span<const Control> Controls();

// The light grey of the window, its panels and most labels.
inline const QColor kWindowGrey(224, 224, 224);

// Twips to logical pixels.
constexpr int Px(int twips) { return (twips + 7) / 15; }

// Creates every control as a child of the window, in table order (later
// siblings lie in front of earlier ones).
void Build(QWidget* window);

} // namespace layout
