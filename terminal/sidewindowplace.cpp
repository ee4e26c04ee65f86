/*
 * Stores, checks and computes the position of secondary windows. PlaceSideWindow joins the parts:
 * a kept place that passes PlaceShown is enlarged if needed and moved by OnScreen, and otherwise
 * BesidePlace picks a spot next to the main window. QRect's right() and bottom() are the last
 * pixel inside, so the arithmetic adds 1 to get the edge.
 */
#include "sidewindowplace.h"

#include "platform/core/profile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Tarvelink {

namespace {

constexpr int KeyBufferSize = 16;
// Keeps sums such as left plus width far from the range of int.
constexpr int MaxCoordinate = 1'000'000;
// A title bar's height and a little width: enough to drag the window back.
const QSize MinShown(48, 24);

} // namespace

QRect ReadPlaceKeys(const ProfileSectionReader &section) {
    // Left and Top may be negative, as they are on a screen left of or above the primary one.
    const auto key = [&](const char *name, int low) {
        return section.number(QLatin1StringView(name), KeyBufferSize, 0, low, MaxCoordinate);
    };
    const QRect place(key("Left", -MaxCoordinate), key("Top", -MaxCoordinate), key("Width", 0),
                      key("Height", 0));
    return place.width() > 0 && place.height() > 0 ? place : QRect();
}

void AddPlaceKeys(ProfileSection &section, const QRect &place) {
    if (place.isEmpty())
        return;
    section.keys.emplace_back(QStringLiteral("Left"), QString::number(place.left()));
    section.keys.emplace_back(QStringLiteral("Top"), QString::number(place.top()));
    section.keys.emplace_back(QStringLiteral("Width"), QString::number(place.width()));
    section.keys.emplace_back(QStringLiteral("Height"), QString::number(place.height()));
}

bool PlaceShown(const QRect &place, const QList<QRect> &screens) {
    if (place.isEmpty())
        return false;
    for (const QRect &screen : screens) {
        const QRect shown = screen.intersected(place);
        // The part shown must fit on one screen; parts on two screens are not added up. A window
        // smaller than MinShown has to show whole in that dimension.
        if (shown.width() >= qMin(MinShown.width(), place.width()) &&
            shown.height() >= qMin(MinShown.height(), place.height()))
            return true;
    }
    return false;
}

QPoint OnScreen(const QRect &frame, const QRect &screen) {
    const int left = qMin(frame.left(), screen.right() + 1 - frame.width());
    const int top = qMin(frame.top(), screen.bottom() + 1 - frame.height());
    // The left and top limits come last so that they win for a frame too large: 2000 wide on a
    // screen from 0 to 1919, left becomes -80 and then 0.
    return {qMax(left, screen.left()), qMax(top, screen.top())};
}

QPoint BesidePlace(const QRect &mainFrame, const QSize &frame, const QRect &screen) {
    constexpr int Gap = 8;
    int left = mainFrame.right() + 1 + Gap;
    if (left + frame.width() > screen.right() + 1) {
        const int leftOfMain = mainFrame.left() - Gap - frame.width();
        // On a screen 1920 wide, a 400 wide frame beside a main frame at 700 and 1000 wide would
        // start at 1708 and not fit, so it goes to 292. With the main frame at 300 and 1600 wide
        // neither side has room, and it goes to 1520, over the main window.
        left = leftOfMain >= screen.left() ? leftOfMain : screen.right() + 1 - frame.width();
    }
    return OnScreen(QRect(QPoint(left, mainFrame.top()), frame), screen);
}

QList<QRect> ScreenAreas() {
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    return screens;
}

void PlaceSideWindow(QWidget &window, const QRect &kept, const QWidget &main) {
    const QSize margins = main.frameSize() - main.size();
    if (PlaceShown(kept, ScreenAreas())) {
        // A place kept by an earlier version may be smaller than the window
        // is now; the window's own frame is not there yet, the main one's is.
        const QSize size = kept.size().expandedTo(window.minimumSizeHint());
        const QScreen *screen = QGuiApplication::screenAt(kept.center());
        // The centre can lie off every screen while a corner still shows enough to pass the check
        // above.
        if (!screen)
            screen = main.screen();
        const QPoint at =
            screen ? OnScreen(QRect(kept.topLeft(), size + margins), screen->availableGeometry())
                   : kept.topLeft();
        window.setGeometry(QRect(at, size));
        return;
    }
    if (const QScreen *screen = main.screen()) {
        const QSize frame = window.size() + margins;
        // move() positions the frame, not the inner area, which is why the size passed in includes
        // the margins.
        window.move(BesidePlace(main.frameGeometry(), frame, screen->availableGeometry()));
    }
}

void ShowSideWindow(QWidget &window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace Tarvelink
