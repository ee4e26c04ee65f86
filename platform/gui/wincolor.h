#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

namespace Tarvelink {

// Windows colour values: 0x00BBGGRR, or 0x800000nn for system colour nn.
using WinColor = quint32;

constexpr WinColor RGBColor(int r, int g, int b) {
    return WinColor(r & 0xFF) | (WinColor(g & 0xFF) << 8) | (WinColor(b & 0xFF) << 16);
}
constexpr WinColor SystemColor(int index) {
    return 0x80000000u | WinColor(index & 0xFF);
}

constexpr int COLOR_MENU = 4;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;

// System colours come from the palette when drawn: 4 Window, 7 WindowText,
// 15 Button, 16 Dark; other indices use the classic Windows scheme.
QColor ResolveColor(WinColor color, const QPalette &palette);
QColor ResolveColor(WinColor color);

} // namespace Tarvelink
