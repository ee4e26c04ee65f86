/*
 * Draws shapes, text and pictures into an in-memory image addressed in logical units, with the
 * device pixel ratio setting its real resolution. Each drawing call resolves its colours, paints
 * at once and, while recording is on, appends an Op describing the call. Changing the size or
 * ratio builds a new image and carries the old content over. Refresh paints nothing itself; it
 * counts the call and runs the callback if one is set.
 */
#include "drawingsurface.h"

#include "raster.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace Tarvelink {

namespace {

// Rounds up so a fractional ratio leaves no logical edge uncovered: 101 at 1.25 is 126.25, hence
// 127 pixels. An empty size still gives one pixel, so painting has a valid image. The pixels start
// undefined, and callers must fill them.
QImage NewImage(QSize logicalSize, qreal dpr) {
    const QSize device(qMax(1, int(std::ceil(logicalSize.width() * dpr))),
                       qMax(1, int(std::ceil(logicalSize.height() * dpr))));
    QImage image(device, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    return image;
}

DrawingSurface::Op MakeOp(DrawingSurface::Op::Kind kind) {
    DrawingSurface::Op op;
    op.kind = kind;
    return op;
}

} // namespace

DrawingSurface::DrawingSurface(QSize logicalSize, qreal devicePixelRatio)
    : m_size(logicalSize), m_dpr(devicePixelRatio),
      m_image(NewImage(logicalSize, devicePixelRatio)) {
    m_image.fill(resolve(m_back));
}

void DrawingSurface::resize(QSize logicalSize) {
    if (logicalSize == m_size)
        return;
    QImage image = NewImage(logicalSize, m_dpr);
    image.fill(resolve(m_back));
    // Shrinking crops and growing shows the back colour. The temporary painter ends with this
    // statement, before the image is moved.
    QPainter(&image).drawImage(QPoint(0, 0), m_image);
    m_image = std::move(image);
    m_size = logicalSize;
}

void DrawingSurface::setDevicePixelRatio(qreal ratio) {
    if (ratio == m_dpr || ratio <= 0)
        return;
    // Text advances were measured at the old ratio and may differ at the new one.
    m_advances.clear();
    QImage image = NewImage(m_size, ratio);
    image.fill(resolve(m_back));
    // The old image still carries its old ratio, so it is scaled to cover the same logical area.
    QPainter(&image).drawImage(QPoint(0, 0), m_image);
    m_image = std::move(image);
    m_dpr = ratio;
}

void DrawingSurface::setPalette(const QPalette &palette) {
    m_palette = palette;
    m_hasPalette = true;
}

void DrawingSurface::Clear() {
    m_image.fill(resolve(m_back));
    if (!m_backPicture.isNull())
        QPainter(&m_image).drawImage(QPoint(0, 0), m_backPicture);
    if (m_recording)
        record(MakeOp(Op::Kind::Clear));
}

void DrawingSurface::Rectangle(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive here but inclusive in a QRect built from two points, hence
    // the -1.
    const QRect area(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (right > left && bottom > top) {
        FillRect(m_image, area, resolve(m_fill).rgb());
        if (m_penVisible && m_penWidth > 0) {
            // The outline lies inside the rectangle, as a GDI inside-frame
            // pen does, so the covered area stays exactly left..right-1.
            const QRgb pen = resolve(m_fore).rgb();
            // Limited to the shorter side so the strips stay inside: a pen of 6 on a 10 by 4 area
            // becomes 4.
            const int w = qMin(m_penWidth, qMin(area.width(), area.height()));
            FillRect(m_image, QRect(left, top, area.width(), w), pen);
            FillRect(m_image, QRect(left, bottom - w, area.width(), w), pen);
            FillRect(m_image, QRect(left, top, w, area.height()), pen);
            FillRect(m_image, QRect(right - w, top, w, area.height()), pen);
        }
    }
    // An empty rectangle paints nothing but is still recorded.
    if (m_recording) {
        Op op = MakeOp(Op::Kind::Rectangle);
        op.rect = Rect{left, top, right, bottom};
        record(std::move(op));
    }
}

void DrawingSurface::Polygon(const QPoint *points, int count) {
    if (count >= 2) {
        FillPolygon(m_image, points, count, resolve(m_fill).rgb());
        if (m_penVisible && m_penWidth > 0)
            strokeOutline(points, count);
    }
    if (m_recording) {
        Op op = MakeOp(Op::Kind::Polygon);
        // A negative count is recorded as no points.
        op.points = QVector<QPoint>(points, points + qMax(count, 0));
        record(std::move(op));
    }
}

void DrawingSurface::strokeOutline(const QPoint *points, int count) {
    const QColor color = resolve(m_fore);
    if (StrokeClosedOutline(m_image, points, count, m_penWidth, color.rgb()))
        return;
    QPainter painter(&m_image);
    // A cosmetic pen is measured in device pixels, so the ratio is applied by hand: width 2 at
    // ratio 1.5 gives 3.
    QPen pen(color, m_penWidth * m_dpr);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawPolygon(points, count);
}

void DrawingSurface::DrawText(const QString &text, const Rect &rect, int flags) {
    {
        QPainter painter(&m_image);
        painter.setFont(m_font);
        painter.setPen(resolve(m_fore));
        const QFontMetrics metrics = painter.fontMetrics();
        int x = rect.left;
        if (flags & DT_CENTER) {
            // Advances are cached by text alone, so an entry holds only for the font and ratio it
            // was measured with. At 1024 entries the whole cache is dropped, which bounds its
            // memory.
            auto it = m_advances.constFind(text);
            if (it == m_advances.constEnd()) {
                if (m_advances.size() >= 1024)
                    m_advances.clear();
                it = m_advances.insert(text, metrics.horizontalAdvance(text));
            }
            // From 10 to 50 with an advance of 15, x is 10 + 25 / 2 = 22. Text wider than the
            // rectangle starts left of it and is not clipped.
            x = rect.left + (rect.right - rect.left - *it) / 2;
        }
        // drawText expects the baseline, so the ascent is added to make rect.top the top of the
        // text.
        painter.drawText(QPoint(x, rect.top + metrics.ascent()), text);
    }
    if (m_recording) {
        Op op = MakeOp(Op::Kind::Text);
        op.rect = rect;
        op.text = text;
        record(std::move(op));
    }
}

void DrawingSurface::Print(const QString &text, double x, double y) {
    {
        QPainter painter(&m_image);
        painter.setFont(m_font);
        painter.setPen(resolve(m_fore));
        painter.drawText(QPointF(x, y + painter.fontMetrics().ascent()), text);
    }
    if (m_recording) {
        Op op = MakeOp(Op::Kind::Text);
        op.text = text;
        op.position = QPointF(x, y);
        record(std::move(op));
    }
}

void DrawingSurface::PaintPicture(const QImage &picture, int x, int y) {
    if (!picture.isNull())
        QPainter(&m_image).drawImage(QPoint(x, y), picture);
    if (m_recording) {
        Op op = MakeOp(Op::Kind::Picture);
        // The recorded size is logical: a picture 200 pixels wide at ratio 2 counts as 100.
        const QSizeF size = picture.deviceIndependentSize();
        op.rect = Rect{x, y, x + int(size.width()), y + int(size.height())};
        record(std::move(op));
    }
}

void DrawingSurface::Refresh() {
    ++m_refreshCount;
    if (m_refresh)
        m_refresh();
}

QColor DrawingSurface::pixel(int x, int y) const {
    // Maps a logical point to the device pixel holding its top left corner: 3 at ratio 1.5 is 4.5,
    // hence pixel 4.
    return m_image.pixelColor(QPoint(int(std::floor(x * m_dpr)), int(std::floor(y * m_dpr))));
}

bool DrawingSurface::SavePng(const QString &path) const {
    return m_image.save(path, "PNG");
}

// Colours and pen visibility are copied now, so later changes leave earlier entries alone. Callers
// check m_recording first.
void DrawingSurface::record(Op op) {
    op.foreColor = m_fore;
    op.fillColor = m_fill;
    op.penVisible = m_penVisible;
    m_ops.push_back(std::move(op));
}

// The top bit selects the lookup: such a colour uses m_palette only after setPalette has been
// called, and the overload without a palette until then.
QColor DrawingSurface::resolve(WinColor color) const {
    if (!(color & 0x80000000u))
        return ResolveColor(color, m_palette);
    if (m_hasPalette)
        return ResolveColor(color, m_palette);
    return ResolveColor(color);
}

} // namespace Tarvelink
