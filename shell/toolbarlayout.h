#pragma once

#include "platform/gui/rect.h"

#include <QRect>
#include <QSize>
#include <array>
#include <vector>

namespace Tarvelink {

// Toolbar and status bar geometry of the main window, in client pixels.
constexpr int ToolbarButtonCount = 5;
constexpr int ButtonWidth = 58;   // the pictures' width
constexpr int PictureHeight = 50; // the pictures' height
constexpr int PictureTop = 6;
constexpr int ToolbarHeight = 60;
constexpr int StatusBarHeight = 24;
constexpr int StatusTextDrop = 6;
constexpr int LogTop = 62;
// Rows of window background between the log and the status bar.
constexpr int LogGapBelow = 2;

// Button i spans x 3 + 58 i to 3 + 58 (i + 1), y 2 to 58; neighbours share
// their edge coordinate.
std::vector<Rect> ButtonLayout(int buttonCount);

// The first button whose inside (all four comparisons strict, on the real
// coordinates) holds the point, or -1: borders and shared edges belong to none.
int HitTest(const std::vector<Rect> &buttons, double x, double y);

// The picture shown on button i: 0/1 Send or Stop Sending, 2/3 Receive or
// Pause Receiving, then Setting, Clear and Help.
int PictureIndex(int button, bool sending, bool receiving);

// The toolbar strip over the whole client width.
Rect ToolbarRect(QSize client);

// The five status bar panels for a client size; only the message panel's
// right edge follows the width.
std::array<Rect, 5> StatusPanels(QSize client);
// The log, between the toolbar strip and the status bar, one column short
// of the right edge: (0, 62) and 523 x 264 in the designed 524 x 352.
QRect LogGeometry(QSize client);

// Where a panel's text goes: the panel with its top moved down.
Rect StatusTextRect(const Rect &panel);
// The inside of the message panel, 4 pixels in from each side.
Rect MessagePanelInside(QSize client);

} // namespace Tarvelink
