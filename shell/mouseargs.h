#pragma once

#include <Qt>

namespace Tarvelink {

// Mouse event arguments in the window's own terms: buttons 1 left, 2 right,
// 4 middle; modifier set 1 Shift, 2 Ctrl, 4 Alt.
constexpr int LeftButton = 1;
constexpr int RightButton = 2;
constexpr int MiddleButton = 4;
constexpr int ShiftMask = 1;
constexpr int CtrlMask = 2;
constexpr int AltMask = 4;

int ButtonCode(Qt::MouseButton button);
int ButtonsCode(Qt::MouseButtons buttons);
int ShiftCode(Qt::KeyboardModifiers modifiers);

} // namespace Tarvelink
