#pragma once

#include "rect.h"
#include "wincolor.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

namespace Tarvelink {

constexpr int DT_CENTER = 1;

// A persistent image with GDI-like state. Procedures draw into it when they
// are called, never from a paint event; Refresh() asks the owner to show it.
// Antialiasing is off; a rectangle covers x from left to right - 1 and y from
// top to bottom - 1. The image is kept at device resolution (logical size
// times the device pixel ratio) while all coordinates stay logical.
class DrawingSurface {
public:
    // One recorded operation with the state it was drawn in.
    struct Op {
        enum class Kind { Clear, Rectangle, Polygon, Text, Picture };
        Kind kind = Kind::Clear;
        Rect rect;              // Rectangle, Text (DrawText), Picture (placement)
        QVector<QPoint> points; // Polygon
        QString text;           // Text
        QPointF position;       // Text drawn with Print
        WinColor foreColor = 0;
        WinColor fillColor = 0;
        bool penVisible = true;
        friend bool operator==(const Op &, const Op &) = default;
    };

    explicit DrawingSurface(QSize logicalSize = QSize(1, 1), qreal devicePixelRatio = 1.0);

    // A new size or ratio keeps what fits of the old picture at its place;
    // new area is cleared to the back colour.
    void resize(QSize logicalSize);
    void setDevicePixelRatio(qreal ratio);
    QSize size() const { return m_size; }
    qreal devicePixelRatio() const { return m_dpr; }
    const QImage &image() const { return m_image; }

    // Pen (and text) colour, fill colour, pen style, pen width, font.
    void setForeColor(WinColor color) { m_fore = color; }
    WinColor foreColor() const { return m_fore; }
    void setFillColor(WinColor color) { m_fill = color; }
    WinColor fillColor() const { return m_fill; }
    void setPenVisible(bool visible) { m_penVisible = visible; }
    bool penVisible() const { return m_penVisible; }
    void setPenWidth(int width) { m_penWidth = width; }
    int penWidth() const { return m_penWidth; }
    void setFont(const QFont &font) {
        m_font = font;
        m_advances.clear();
    }
    const QFont &font() const { return m_font; }
    void setBackColor(WinColor color) { m_back = color; }
    WinColor backColor() const { return m_back; }
    void setBackPicture(const QImage &picture) { m_backPicture = picture; }
    const QImage &backPicture() const { return m_backPicture; }
    // The palette system colours are looked up in; the application's by default.
    void setPalette(const QPalette &palette);

    // Fill with the back colour, the back picture (if any) painted at 0, 0.
    void Clear();
    // Outline with the pen (when visible), fill with the fill colour.
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const Rect &r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    // Closed polygon filled with the fill colour, outlined with the pen.
    void Polygon(const QPoint *points, int count);
    void Polygon(const QVector<QPoint> &points) { Polygon(points.constData(), int(points.size())); }
    // One line of text in the fore colour on a transparent background;
    // DT_CENTER centres it between left and right; its top is at the top.
    void DrawText(const QString &text, const Rect &rect, int flags = DT_CENTER);
    // Text with its top-left corner at (x, y), in the fore colour.
    void Print(const QString &text, double x, double y);
    // A picture at its own size, opaque, top-left corner at (x, y).
    void PaintPicture(const QImage &picture, int x, int y);

    // Shows the image now (the owner's handler); counts refreshes.
    void Refresh();
    void setRefreshHandler(std::function<void()> handler) { m_refresh = std::move(handler); }
    int refreshCount() const { return m_refreshCount; }

    // Recording keeps every operation with its arguments, for tests.
    void setRecording(bool on) { m_recording = on; }
    const std::vector<Op> &ops() const { return m_ops; }
    void clearOps() { m_ops.clear(); }

    // The logical-size picture's pixel at a logical point (for tests).
    QColor pixel(int x, int y) const;
    bool SavePng(const QString &path) const;

private:
    void strokeOutline(const QPoint *points, int count);
    void record(Op op);
    QColor resolve(WinColor color) const;

    QSize m_size;
    qreal m_dpr = 1.0;
    QImage m_image;
    WinColor m_fore = 0;
    WinColor m_fill = 0;
    WinColor m_back = 0xFFFFFF;
    QImage m_backPicture;
    bool m_penVisible = true;
    int m_penWidth = 1;
    QFont m_font;
    // Text widths in m_font: a status bar redraws the same few texts
    // hundreds of times a second, and measuring one is a shaping pass.
    QHash<QString, int> m_advances;
    QPalette m_palette;
    bool m_hasPalette = false;
    std::function<void()> m_refresh;
    int m_refreshCount = 0;
    bool m_recording = false;
    std::vector<Op> m_ops;
};

} // namespace Tarvelink
