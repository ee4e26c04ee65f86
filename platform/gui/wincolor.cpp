#include "wincolor.h"

#include <QGuiApplication>
#include <array>

namespace Tarvelink {

namespace {

// The classic Windows scheme for the system colours the palette does not
// stand for, 0x00RRGGBB.
constexpr std::array<QRgb, 31> ClassicScheme = {
    0xC0C0C0, // 0 scroll bar
    0x008080, // 1 desktop
    0x000080, // 2 active caption
    0x808080, // 3 inactive caption
    0xC0C0C0, // 4 menu
    0xFFFFFF, // 5 window
    0x000000, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0xFFFFFF, // 9 caption text
    0xC0C0C0, // 10 active border
    0xC0C0C0, // 11 inactive border
    0x808080, // 12 application workspace
    0x000080, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xC0C0C0, // 15 button face
    0x808080, // 16 button shadow
    0x808080, // 17 grey text
    0x000000, // 18 button text
    0xC0C0C0, // 19 inactive caption text
    0xFFFFFF, // 20 3D highlight
    0x000000, // 21 3D dark shadow
    0xC0C0C0, // 22 3D light
    0x000000, // 23 tooltip text
    0xFFFFE1, // 24 tooltip background
    0xC0C0C0, // 25 unused
    0x0000FF, // 26 hot-tracked item
    0x000080, // 27 active caption gradient
    0x808080, // 28 inactive caption gradient
    0x000080, // 29 menu highlight
    0xC0C0C0, // 30 menu bar
};

} // namespace

QColor ResolveColor(WinColor color, const QPalette &palette) {
    if (!(color & 0x80000000u))
        return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    const int index = int(color & 0xFF);
    switch (index) {
    case COLOR_MENU:
        return palette.color(QPalette::Window);
    case COLOR_MENUTEXT:
        return palette.color(QPalette::WindowText);
    case COLOR_BTNFACE:
        return palette.color(QPalette::Button);
    case COLOR_BTNSHADOW:
        return palette.color(QPalette::Dark);
    default:
        break;
    }
    if (index < int(ClassicScheme.size()))
        return QColor::fromRgb(ClassicScheme[std::size_t(index)]);
    return QColor(Qt::black);
}

QColor ResolveColor(WinColor color) {
    return ResolveColor(color, QGuiApplication::palette());
}

} // namespace Tarvelink
