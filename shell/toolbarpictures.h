#pragma once

#include <QImage>
#include <array>

namespace Tarvelink {

constexpr int PictureCount = 7;

// The seven toolbar pictures, 58 x 50 logical pixels on light grey, in the
// 16 colours of the classic palette: 0 Send, 1 Stop Sending, 2 Receive,
// 3 Pause Receiving, 4 Setting, 5 Clear, 6 Help. Drawn at the device pixel
// ratio so they stay crisp on HiDPI screens.
QImage ToolbarPicture(int index, qreal devicePixelRatio = 1.0);
std::array<QImage, PictureCount> ToolbarPictures(qreal devicePixelRatio = 1.0);

// The classic 16-colour palette the pictures are made of.
QList<QRgb> SixteenColors();

} // namespace Tarvelink
