#pragma once

// A control of the window beside the Qt control it stands in for, each shown
// as a window of its own, compared by what reached the screen.

#include "window/layout/window_fonts.h"
#include "window/layout/window_layout.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <initializer_list>

inline constexpr int kFrameMs = 50; // more than a repaint takes to reach the screen

// Each with the window's font and grey at the size given, shown and exposed.
inline bool ShowLikeTheWindow(std::initializer_list<QWidget*> controls, QSize size)
{
    for (QWidget* control : controls) {
        control->setFont(WindowFont(layout::Font::Window));
        control->setPalette(layout::Grey(control->palette()));
        control->resize(size);
        control->show();
        if (!QTest::qWaitForWindowExposed(control))
            return false;
    }
    return true;
}

inline QImage OnScreen(QWidget& control) { return control.screen()->grabWindow(control.winId()).toImage(); }
