#pragma once

#include <Qt>
#include <QtGlobal>

namespace Tarvelink {

// The event arguments hosts of the LED control expect: Shift 1 Shift, 2 Ctrl,
// 4 Alt; Button 1 left, 2 right, 4 middle; key codes as Windows virtual-key
// codes (letters and digits their upper-case ASCII, F1 0x70, arrows 0x25 to
// 0x28), 0 for a key without one.
qint16 ShiftState(Qt::KeyboardModifiers modifiers);
qint16 ButtonState(Qt::MouseButtons buttons);
qint16 VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace Tarvelink
