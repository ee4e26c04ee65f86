/*
 * Translates Qt's keyboard modifiers, mouse buttons and key values into the numbers that event
 * arguments carry. The two state functions build bit masks and drop flags they do not map.
 * VirtualKeyCode tries the keypad first, then the ranges that can be computed, and last the table
 * of single keys, so a key reaches the table only when no earlier step has claimed it.
 */
#include "ledevents.h"

#include <array>
#include <utility>

namespace Tarvelink {

namespace {

// Keys whose code does not follow from a range, on a US keyboard layout
// (shifted punctuation gives the code of its unshifted key).
constexpr std::array<std::pair<int, int>, 60> FixedKeys{{
    {Qt::Key_Backspace, 0x08},  {Qt::Key_Tab, 0x09},         {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},      {Qt::Key_Return, 0x0D},      {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},      {Qt::Key_Control, 0x11},     {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},      {Qt::Key_CapsLock, 0x14},    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},      {Qt::Key_PageUp, 0x21},      {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},        {Qt::Key_Home, 0x24},        {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},         {Qt::Key_Right, 0x27},       {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},      {Qt::Key_Insert, 0x2D},      {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},       {Qt::Key_Meta, 0x5B},        {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},    {Qt::Key_ScrollLock, 0x91},  {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},      {Qt::Key_Equal, 0xBB},       {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},      {Qt::Key_Less, 0xBC},        {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},      {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},      {Qt::Key_Question, 0xBF},    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},  {Qt::Key_Bar, 0xDC},         {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},  {Qt::Key_QuoteDbl, 0xDE},
    {Qt::Key_Exclam, 0x31},     {Qt::Key_At, 0x32},          {Qt::Key_NumberSign, 0x33},
    {Qt::Key_Dollar, 0x34},     {Qt::Key_Percent, 0x35},     {Qt::Key_AsciiCircum, 0x36},
    {Qt::Key_Ampersand, 0x37},  {Qt::Key_ParenLeft, 0x39},   {Qt::Key_ParenRight, 0x30},
}};

// The numeric keypad has codes of its own.
int KeypadCode(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x60 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Period:
    // Both decimal marks share a code, as the keypad's decimal key gives a comma on some layouts.
    case Qt::Key_Comma:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    case Qt::Key_Enter:
        return 0x0D;
    default:
        return -1;
    }
}

} // namespace

// The bits add up: Ctrl and Alt together give 6. Other modifiers, such as Meta, leave the result
// unchanged.
qint16 ShiftState(Qt::KeyboardModifiers modifiers) {
    qint16 shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= 1;
    if (modifiers & Qt::ControlModifier)
        shift |= 2;
    if (modifiers & Qt::AltModifier)
        shift |= 4;
    return shift;
}

qint16 ButtonState(Qt::MouseButtons buttons) {
    qint16 button = 0;
    if (buttons & Qt::LeftButton)
        button |= 1;
    if (buttons & Qt::RightButton)
        button |= 2;
    if (buttons & Qt::MiddleButton)
        button |= 4;
    return button;
}

qint16 VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    // This must come before the ranges below, or keypad 5 would give 0x35 like the 5 of the main
    // row. A keypad arrow, as sent with NumLock off, has no keypad code and falls through to the
    // table.
    if (modifiers & Qt::KeypadModifier) {
        const int code = KeypadCode(qtKey);
        if (code >= 0)
            return qint16(code);
    }
    // Off the keypad an asterisk is Shift+8 on a US layout, so it gives the code of the 8 key.
    if (qtKey == Qt::Key_Asterisk)
        return 0x38;
    // Qt's values for letters and digits equal their upper-case ASCII codes, so they pass through
    // unchanged.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qint16(qtKey);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qint16(qtKey);
    // Qt numbers the function keys consecutively: F5 gives 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return qint16(0x70 + (qtKey - Qt::Key_F1));
    for (const auto &[key, code] : FixedKeys) {
        if (key == qtKey)
            return qint16(code);
    }
    // Many Qt key values do not fit 16 bits, so an unmapped key gives 0 rather than a truncated
    // value that could pass for another key.
    return 0;
}

} // namespace Tarvelink
