#pragma once

#include "settingsfile.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace Tarvelink {

class ProfileSectionReader;

// Where the windows beside the main one (Tools, Readout) keep their place:
// the keys Left, Top, Width and Height of their own section, in pixels.

// The place the four keys of section hold; empty when one is missing or
// the size is not positive.
QRect ReadPlaceKeys(const ProfileSectionReader &section);
// The four keys of a place; none for an empty place.
void AddPlaceKeys(ProfileSection &section, const QRect &place);

// Whether a kept place still shows on one of the screens (their available
// areas): enough of it to take hold of, not a sliver of a monitor since
// unplugged or of a screen now smaller.
bool PlaceShown(const QRect &place, const QList<QRect> &screens);
// The available areas of the screens there are now.
QList<QRect> ScreenAreas();

// Where frame goes when moved the least to lie on screen; one larger than
// the screen has its top-left corner on it.
QPoint OnScreen(const QRect &frame, const QRect &screen);

// Where a side window of frame size first opens: right of the main window's
// frame, else left of it, else as far right as the screen allows; always on
// the screen.
QPoint BesidePlace(const QRect &mainFrame, const QSize &frame, const QRect &screen);

// Puts a side window not shown yet at its kept place when that still shows,
// moved onto its screen where the window has grown past it since, else, at
// its present size, beside the main window. A window not shown yet
// has no frame: it will get one like the main window's.
void PlaceSideWindow(QWidget &window, const QRect &kept, const QWidget &main);
// Shows a side window, or brings it to the front, with the focus.
void ShowSideWindow(QWidget &window);

} // namespace Tarvelink
