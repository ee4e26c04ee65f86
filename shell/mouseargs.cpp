/*
 * Translates Qt's button and modifier flags into small bit sets, testing each flag by itself so
 * that combinations add up: left with middle gives 1 | 4 = 5. Other flags leave no bit.
 */
#include "mouseargs.h"

namespace Tarvelink {

int ButtonCode(Qt::MouseButton button) {
    return ButtonsCode(button);
}

int ButtonsCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= LeftButton;
    if (buttons & Qt::RightButton)
        code |= RightButton;
    if (buttons & Qt::MiddleButton)
        code |= MiddleButton;
    return code;
}

int ShiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        code |= CtrlMask;
    if (modifiers & Qt::AltModifier)
        code |= AltMask;
    return code;
}

} // namespace Tarvelink
