#pragma once

#include "window/layout/window_layout.h"

#include <QFont>

// The fonts named for the window, with fallbacks for systems that lack them.
QFont WindowFont(layout::Font role);
