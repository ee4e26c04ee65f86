#pragma once

#include <QChar>
#include <QPoint>
#include <QtGlobal>
#include <vector>

namespace Tarvelink {

// The code a character of a log row stands for when the view draws it as a
// box: a C0 control or DEL (as the Control Pictures block shows them), or
// one of the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D, which decode to the C1 controls of the same value). -1 for
// every other character.
int BoxedCode(QChar c);

// The pixels of a code's box in a cell width x height: a 7-pixel-wide frame
// as tall as the row allows (at most 15) holding the code's two hex digits
// one above the other, 3 x 5 pixels each, the way fonts mark a code they
// have no picture for. Centred in the cell.
std::vector<QPoint> ControlBoxDots(int code, int width, int height);

// The pixels the log's text takes across: chars cells of cellWidth and the
// margins on either side, whole pixels.
int ContentWidth(qsizetype chars, qreal cellWidth, int margin);

} // namespace Tarvelink
