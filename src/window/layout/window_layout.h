#pragma once

#include <QPalette>

class QWidget;

// The window's controls, each with its place and size in twips (1/1440 inch;
// 15 twips make one logical pixel), its caption or default text and its looks.
namespace layout {

enum class Font { Window, DisplayCaption, DisplayValue, QueryButton };

// The palette with the light grey of the window and its panels as background
// and button colour.
QPalette Grey(QPalette palette);

// Twips to logical pixels.
constexpr int Px(int twips) { return (twips + 7) / 15; }

// The window's size, in twips.
inline constexpr int kFormWidth = 12510;
inline constexpr int kFormHeight = 9795;

// Creates every control as a child of the window, in table order (later
// siblings lie in front of earlier ones).
void Build(QWidget* window);

} // namespace layout
