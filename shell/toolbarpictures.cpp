/*
 * Paints the toolbar pictures in code. ToolbarPicture sets up a canvas and a painter scaled to the
 * device pixel ratio, picks the drawing routine by index, and reduces the result to the fixed
 * palette. The routines share one coordinate system of 58 x 50 logical units, with the motif in
 * the upper part and a caption below. Each sets the pens and brushes it needs, as the painter
 * carries them over from one routine to the next.
 */
#include "toolbarpictures.h"

#include "toolbarlayout.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace Tarvelink {

namespace {

// Each of these colours is also an entry of SixteenColors, so flat areas keep their exact colour
// when the picture is reduced to the palette.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor LightGrey(192, 192, 192);
const QColor DarkGrey(128, 128, 128);
const QColor Navy(0, 0, 128);
const QColor Blue(0, 0, 255);
const QColor Teal(0, 128, 128);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);
const QColor Yellow(255, 255, 0);

// The size is in pixels, not points, so the text keeps its proportion to the drawing whatever the
// screen's resolution; the painter's scale enlarges both together.
QFont PictureFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Centred on a whole pixel: a fractional start spaces aliased glyphs unevenly.
void DrawCentredText(QPainter &p, const QFont &font, int top, const QString &text) {
    const QFontMetrics metrics(font);
    p.setFont(font);
    p.drawText(QPoint((ButtonWidth - metrics.horizontalAdvance(text)) / 2, top + metrics.ascent()),
               text);
}

void DrawCaption(QPainter &p, const QString &caption) {
    p.setPen(Black);
    DrawCentredText(p, PictureFont(11, false), 35, caption);
}

// A monitor on a stand, its screen on the left half of the motif area.
void DrawComputer(QPainter &p) {
    p.setPen(Black);
    p.setBrush(LightGrey);
    // A one-unit outline covers one pixel more than the width and height given: this one runs from
    // x 4 to 29 and y 3 to 23. The light and dark bevel lines therefore lie just inside it, at 5
    // and 28 and at 4 and 22.
    p.drawRect(4, 3, 25, 20);
    p.setPen(White);
    p.drawLine(5, 4, 28, 4);
    p.drawLine(5, 4, 5, 22);
    p.setPen(DarkGrey);
    p.drawLine(6, 22, 28, 22);
    p.drawLine(28, 5, 28, 22);
    p.setPen(Black);
    p.setBrush(Teal);
    p.drawRect(7, 6, 19, 13);
    p.setPen(White);
    p.drawLine(9, 9, 17, 9);
    p.drawLine(9, 12, 21, 12);
    p.drawLine(9, 15, 14, 15);
    p.setPen(Black);
    p.setBrush(DarkGrey);
    p.drawRect(14, 24, 5, 2);
    p.setBrush(LightGrey);
    p.drawRect(8, 27, 17, 3);
}

// A fat arrow right of the computer, pointing away from it or towards it.
void DrawArrow(QPainter &p, bool outgoing) {
    const QPolygon right({{31, 10}, {44, 10}, {44, 6}, {53, 13}, {44, 20}, {44, 16}, {31, 16}});
    QPolygon arrow = right;
    if (!outgoing) {
        // Mirrors the arrow within its own span: the tip at x 53 goes to 31 and the tail at 31 to
        // 53, since 31 + 53 = 84.
        for (QPoint &point : arrow)
            point.setX(84 - point.x());
    }
    p.setPen(Black);
    p.setBrush(Yellow);
    p.drawPolygon(arrow);
}

void DrawTick(QPainter &p) {
    p.setPen(QPen(Green, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(QPolygon({{41, 27}, {44, 30}, {51, 22}}));
}

void DrawCross(QPainter &p) {
    p.setPen(QPen(Red, 2, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(42, 23, 49, 30);
    p.drawLine(49, 23, 42, 30);
}

void DrawSendReceive(QPainter &p, bool outgoing, bool tick, const QString &caption) {
    DrawComputer(p);
    DrawArrow(p, outgoing);
    if (tick)
        DrawTick(p);
    else
        DrawCross(p);
    DrawCaption(p, caption);
}

// A sunken white field with the line settings in blue.
void DrawSetting(QPainter &p) {
    p.setPen(DarkGrey);
    p.setBrush(White);
    p.drawRect(3, 3, 51, 28);
    p.setPen(White);
    p.drawLine(4, 32, 55, 32);
    p.drawLine(55, 4, 55, 32);
    p.setPen(Blue);
    const QFont font = PictureFont(12, true);
    DrawCentredText(p, font, 4, QStringLiteral("9600"));
    DrawCentredText(p, font, 17, QStringLiteral("N,8,1"));
    DrawCaption(p, QStringLiteral("Setting"));
}

// A small list box with lines of text and a scroll bar with its arrows.
void DrawClear(QPainter &p) {
    p.setPen(Black);
    p.setBrush(White);
    p.drawRect(6, 3, 45, 28);
    p.setPen(Navy);
    // The right ends of the five lines, all short of the scroll bar that starts at x 41. The lines
    // lie 5 apart, at y 7, 12, 17, 22 and 27.
    const int lineEnds[] = {36, 30, 38, 26, 33};
    for (int i = 0; i < 5; ++i)
        p.drawLine(9, 7 + 5 * i, lineEnds[i], 7 + 5 * i);
    p.setPen(Black);
    p.setBrush(LightGrey);
    p.drawRect(41, 3, 10, 28);
    p.drawLine(41, 13, 51, 13);
    p.drawLine(41, 21, 51, 21);
    p.setBrush(Black);
    p.drawPolygon(QPolygon({{46, 6}, {49, 10}, {43, 10}}));
    p.drawPolygon(QPolygon({{43, 24}, {49, 24}, {46, 28}}));
    DrawCaption(p, QStringLiteral("Clear"));
}

// A large question mark filled with blue and navy stripes.
void DrawHelp(QPainter &p) {
    QFont font = PictureFont(46, true);
    font.setFamily(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif, QFont::NoAntialias);
    QPainterPath mark;
    mark.addText(0, 0, font, QStringLiteral("?"));
    const QRectF box = mark.boundingRect();
    // Glyph bounds vary with the font found, so the mark is placed by the centre of its box: x 29
    // is half the button's width.
    mark.translate(29 - box.center().x(), 17.5 - box.center().y());
    // The mark serves as a clip for the stripes, which run across the whole width. Restoring drops
    // the clip again; otherwise the outline would be cut in half and the caption lost.
    p.save();
    p.setClipPath(mark);
    for (int y = 0; y < 34; y += 4) {
        p.fillRect(0, y, ButtonWidth, 2, Blue);
        p.fillRect(0, y + 2, ButtonWidth, 2, Navy);
    }
    p.restore();
    p.setPen(Black);
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    DrawCaption(p, QStringLiteral("Help"));
}

} // namespace

QList<QRgb> SixteenColors() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage ToolbarPicture(int index, qreal devicePixelRatio) {
    // At a ratio of 1.5 the canvas is 87 x 75 pixels; at 1.25 the 72.5 x 62.5 is rounded to 73 x
    // 63.
    const QSize size(qRound(ButtonWidth * devicePixelRatio),
                     qRound(PictureHeight * devicePixelRatio));
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(LightGrey);
    {
        QPainter p(&canvas);
        // Smoothed edges would bring in mixed colours that the palette lacks.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.scale(devicePixelRatio, devicePixelRatio);
        switch (index) {
        case 0:
            DrawSendReceive(p, true, true, QStringLiteral("Send"));
            break;
        case 1:
            DrawSendReceive(p, true, false, QStringLiteral("Stop S"));
            break;
        case 2:
            DrawSendReceive(p, false, true, QStringLiteral("Receive"));
            break;
        case 3:
            DrawSendReceive(p, false, false, QStringLiteral("Pause R"));
            break;
        case 4:
            DrawSetting(p);
            break;
        case 5:
            DrawClear(p);
            break;
        // Index 6, and any index outside 0 to 5, gives the Help picture.
        default:
            DrawHelp(p);
            break;
        }
    }
    // The painter's block has ended, so the canvas is complete. Dithering is avoided: a colour
    // outside the palette becomes one near entry, not a pattern of dots.
    QImage picture = canvas.convertToFormat(QImage::Format_Indexed8, SixteenColors(),
                                            Qt::ThresholdDither | Qt::AvoidDither);
    // Set on the converted image, so that it is laid out at its logical size instead of its pixel
    // size.
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

std::array<QImage, PictureCount> ToolbarPictures(qreal devicePixelRatio) {
    std::array<QImage, PictureCount> pictures;
    for (int i = 0; i < PictureCount; ++i)
        pictures[i] = ToolbarPicture(i, devicePixelRatio);
    return pictures;
}

} // namespace Tarvelink
