#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Tarvelink {

namespace {

// std::ceil is a library call on the baseline x86-64 target; the fill loop
// only needs it for values well inside the qint64 range.
double CeilFast(double value) {
    const double truncated = double(qint64(value));
    return truncated < value ? truncated + 1 : truncated;
}

qint64 ToDevice(qint64 logical, qreal dpr) {
    return dpr == 1.0 ? logical : qint64(std::floor(double(logical) * dpr));
}

void FillDeviceSpan(QImage &image, qint64 row, qint64 from, qint64 to, QRgb color) {
    from = qMax<qint64>(from, 0);
    to = qMin<qint64>(to, image.width());
    if (from >= to)
        return;
    QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(int(row)));
    std::fill(line + from, line + to, color);
}

void FillDeviceRect(QImage &image, qint64 left, qint64 top, qint64 right, qint64 bottom,
                    QRgb color) {
    top = qMax<qint64>(top, 0);
    bottom = qMin<qint64>(bottom, image.height());
    for (qint64 row = top; row < bottom; ++row)
        FillDeviceSpan(image, row, left, right, color);
}

// A square pen dab at a device point. At a higher device pixel ratio the
// outline is walked in device pixels with a pen as many pixels wide, so a
// slanted edge stays as smooth as the fill beside it.
class Dabber {
public:
    Dabber(QImage &image, int penWidth, QRgb color)
        : m_bits(reinterpret_cast<QRgb *>(image.bits())), m_stride(image.bytesPerLine() / 4),
          m_width(image.width()), m_height(image.height()),
          m_pen(qMax<qint64>(1, qRound(penWidth * image.devicePixelRatio()))),
          m_back(qRound((penWidth - 1) / 2 * image.devicePixelRatio())), m_color(color) {}

    void dab(qint64 x, qint64 y) const {
        if (m_pen == 1) {
            if (x >= 0 && y >= 0 && x < m_width && y < m_height)
                m_bits[y * m_stride + x] = m_color;
            return;
        }
        const qint64 x0 = qMax<qint64>(0, x - m_back);
        const qint64 x1 = qMin<qint64>(m_width, x - m_back + m_pen);
        const qint64 y0 = qMax<qint64>(0, y - m_back);
        const qint64 y1 = qMin<qint64>(m_height, y - m_back + m_pen);
        for (qint64 row = y0; row < y1; ++row) {
            QRgb *line = m_bits + row * m_stride;
            for (qint64 col = x0; col < x1; ++col)
                line[col] = m_color;
        }
    }

    qint64 pen() const { return m_pen; }

private:
    QRgb *m_bits;
    qint64 m_stride;
    qint64 m_width;
    qint64 m_height;
    qint64 m_pen;
    qint64 m_back;
    QRgb m_color;
};

// Bresenham from (x0, y0) to (x1, y1), both ends included.
void Walk(const Dabber &dabber, qint64 x0, qint64 y0, qint64 x1, qint64 y1) {
    const qint64 dx = std::llabs(x1 - x0);
    const qint64 dy = -std::llabs(y1 - y0);
    const qint64 sx = x0 < x1 ? 1 : -1;
    const qint64 sy = y0 < y1 ? 1 : -1;
    qint64 error = dx + dy;
    for (;;) {
        dabber.dab(x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        const qint64 twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

} // namespace

void FillPolygon(QImage &image, const QPoint *points, int count, QRgb color) {
    if (count < 3)
        return;
    struct Edge {
        double top;
        double bottom;
        double xAtTop;
        double slope;
    };
    // Segments and bevels have six corners; a heap buffer is only needed
    // for larger polygons.
    constexpr int SmallCount = 16;
    Edge smallEdges[SmallCount];
    double smallCrossings[SmallCount];
    std::vector<Edge> largeEdges;
    std::vector<double> largeCrossings;
    Edge *edges = smallEdges;
    double *crossings = smallCrossings;
    if (count > SmallCount) {
        largeEdges.resize(std::size_t(count));
        largeCrossings.resize(std::size_t(count));
        edges = largeEdges.data();
        crossings = largeCrossings.data();
    }

    int edgeCount = 0;
    double minY = points[0].y();
    double maxY = minY;
    for (int i = 0; i < count; ++i) {
        const QPoint a = points[i];
        const QPoint b = points[(i + 1) % count];
        minY = qMin(minY, double(a.y()));
        maxY = qMax(maxY, double(a.y()));
        if (a.y() == b.y())
            continue;
        const QPoint &upper = a.y() < b.y() ? a : b;
        const QPoint &lower = a.y() < b.y() ? b : a;
        edges[edgeCount++] =
            Edge{double(upper.y()), double(lower.y()), double(upper.x()),
                 (double(lower.x()) - double(upper.x())) / (double(lower.y()) - double(upper.y()))};
    }

    // Pixel x, y stands for the logical point x, y, as it does for the
    // outline's pen, so fill and outline meet without a gap; left and top
    // edges are inside, right and bottom ones outside. A device pixel
    // samples the logical point at its top-left corner, so at a higher
    // ratio whole-pixel shapes cover exactly their scaled pixels.
    const qreal dpr = image.devicePixelRatio();
    const double width = image.width();
    const auto firstDevice = [dpr](double logical) { return logical * dpr; };
    const qint64 firstRow = qMax<qint64>(0, qint64(std::ceil(firstDevice(minY))));
    const qint64 endRow = qMin<qint64>(image.height(), qint64(std::ceil(firstDevice(maxY))));
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const double rowStep = 1.0 / dpr;
    for (qint64 row = firstRow; row < endRow; ++row) {
        const double y = double(row) * rowStep;
        int n = 0;
        for (int i = 0; i < edgeCount; ++i) {
            // Half-open in y, so a corner shared by two edges counts once.
            const Edge &e = edges[i];
            if (e.top <= y && y < e.bottom)
                crossings[n++] = e.xAtTop + (y - e.top) * e.slope;
        }
        for (int i = 1; i < n; ++i) {
            const double x = crossings[i];
            int j = i;
            for (; j > 0 && crossings[j - 1] > x; --j)
                crossings[j] = crossings[j - 1];
            crossings[j] = x;
        }
        QRgb *line = reinterpret_cast<QRgb *>(bits + row * stride);
        for (int k = 0; k + 1 < n; k += 2) {
            const double from = CeilFast(qBound(0.0, firstDevice(crossings[k]), width));
            const double to = CeilFast(qBound(0.0, firstDevice(crossings[k + 1]), width));
            std::fill(line + qint64(from), line + qMax(qint64(from), qint64(to)), color);
        }
    }
}

bool StrokeClosedOutline(QImage &image, const QPoint *points, int count, int penWidth, QRgb color) {
    const qreal dpr = image.devicePixelRatio();
    const Dabber dabber(image, penWidth, color);
    const qint64 reach = qMax(image.width(), image.height()) + dabber.pen() + 1;
    const auto device = [dpr](const QPoint &p) {
        return std::pair<qint64, qint64>(ToDevice(p.x(), dpr), ToDevice(p.y(), dpr));
    };
    for (int i = 0; i < count; ++i) {
        const auto [ax, ay] = device(points[i]);
        const auto [bx, by] = device(points[(i + 1) % count]);
        if (std::llabs(bx - ax) > 4 * reach || std::llabs(by - ay) > 4 * reach)
            return false;
    }
    for (int i = 0; i < count; ++i) {
        const auto [ax, ay] = device(points[i]);
        const auto [bx, by] = device(points[(i + 1) % count]);
        if (qMax(ax, bx) < -dabber.pen() || qMax(ay, by) < -dabber.pen() || qMin(ax, bx) > reach ||
            qMin(ay, by) > reach)
            continue;
        Walk(dabber, ax, ay, bx, by);
    }
    return true;
}

void FillRect(QImage &image, const QRect &rect, QRgb color) {
    const qreal dpr = image.devicePixelRatio();
    FillDeviceRect(image, ToDevice(rect.left(), dpr), ToDevice(rect.top(), dpr),
                   ToDevice(qint64(rect.left()) + rect.width(), dpr),
                   ToDevice(qint64(rect.top()) + rect.height(), dpr), color);
}

} // namespace Tarvelink
