/*
 * Paints solid rectangles, filled polygons and closed outlines straight into the 32-bit pixels of
 * a QImage. Callers pass logical coordinates; the image's device pixel ratio turns them into
 * device pixels, and what falls outside the image is clipped. Rectangles go through ToDevice and
 * the span fills, polygons are scan-converted row by row from an edge table, and outlines are
 * walked point by point with a pen square stamped at each step. No state outlives a call.
 */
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
    // The cast cuts toward zero, so one is added only when that lowered the value: 2.3 gives 2,
    // then 3, while 2.0 stays 2.
    const double truncated = double(qint64(value));
    return truncated < value ? truncated + 1 : truncated;
}

// Rounds down, also below zero, where a plain cast would round up. Shapes that share a logical
// edge get the same device edge, so they meet without gap or overlap: at ratio 1.5, logical 1, 2
// and 3 map to 1, 3 and 4.
qint64 ToDevice(qint64 logical, qreal dpr) {
    return dpr == 1.0 ? logical : qint64(std::floor(double(logical) * dpr));
}

// Clips the half-open range from..to to the image width. The row is not checked here, so the
// caller must pass one inside the image.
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
    // Clamping the rows first bounds the loop by the image height and gives scanLine valid rows
    // only, however large the rectangle is.
    top = qMax<qint64>(top, 0);
    bottom = qMin<qint64>(bottom, image.height());
    for (qint64 row = top; row < bottom; ++row)
        FillDeviceSpan(image, row, left, right, color);
}

// A pen square around one logical pixel, in device pixels.
class Dabber {
public:
    // Keeps a raw pointer into the pixels, so the image must outlive the dabber and keep its
    // buffer. An even pen cannot be centred and leans right and down: width 3 covers x-1 to x+1,
    // width 4 covers x-1 to x+2.
    Dabber(QImage &image, int penWidth, QRgb color)
        : m_bits(reinterpret_cast<QRgb *>(image.bits())), m_stride(image.bytesPerLine() / 4),
          m_width(image.width()), m_height(image.height()), m_dpr(image.devicePixelRatio()),
          m_pen(penWidth), m_back((penWidth - 1) / 2), m_color(color),
          m_single(penWidth == 1 && m_dpr == 1.0) {}

    void dab(qint64 x, qint64 y) const {
        if (m_single) {
            if (x >= 0 && y >= 0 && x < m_width && y < m_height)
                m_bits[y * m_stride + x] = m_color;
            return;
        }
        const qint64 left = x - m_back;
        const qint64 top = y - m_back;
        const qint64 x0 = qMax<qint64>(0, ToDevice(left, m_dpr));
        const qint64 x1 = qMin<qint64>(m_width, ToDevice(left + m_pen, m_dpr));
        const qint64 y0 = qMax<qint64>(0, ToDevice(top, m_dpr));
        const qint64 y1 = qMin<qint64>(m_height, ToDevice(top + m_pen, m_dpr));
        for (qint64 row = y0; row < y1; ++row) {
            QRgb *line = m_bits + row * m_stride;
            for (qint64 col = x0; col < x1; ++col)
                line[col] = m_color;
        }
    }

private:
    QRgb *m_bits;
    qint64 m_stride;
    qint64 m_width;
    qint64 m_height;
    qreal m_dpr;
    qint64 m_pen;
    qint64 m_back;
    QRgb m_color;
    bool m_single;
};

// Bresenham from (x0, y0) to (x1, y1), both ends included.
void Walk(const Dabber &dabber, qint64 x0, qint64 y0, qint64 x1, qint64 y1) {
    const qint64 dx = std::llabs(x1 - x0);
    const qint64 dy = -std::llabs(y1 - y0);
    const qint64 sx = x0 < x1 ? 1 : -1;
    const qint64 sy = y0 < y1 ? 1 : -1;
    // dy is negative, so the sum balances both directions. From (0, 0) to (3, 1) error runs 2, 1,
    // 3, 2 and the dabs fall on (0, 0), (1, 0), (2, 1) and (3, 1).
    qint64 error = dx + dy;
    for (;;) {
        dabber.dab(x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        // Both tests use the value from before either step, so one pass can move in x and in y,
        // which makes the diagonal steps.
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
        // A horizontal edge would divide by zero in the slope, and no row can cross it in the
        // half-open test below.
        if (a.y() == b.y())
            continue;
        const QPoint &upper = a.y() < b.y() ? a : b;
        const QPoint &lower = a.y() < b.y() ? b : a;
        edges[edgeCount++] = Edge{double(upper.y()), double(lower.y()), double(upper.x()),
                                  double(lower.x() - upper.x()) / double(lower.y() - upper.y())};
    }

    // Pixel x, y stands for the logical point x, y, as it does for the
    // outline's pen, so fill and outline meet without a gap; left and top
    // edges are inside, right and bottom ones outside. A device pixel
    // samples the logical point at its top-left corner, so at a higher
    // ratio whole-pixel shapes cover exactly their scaled pixels.
    const qreal dpr = image.devicePixelRatio();
    const double width = image.width();
    const auto firstDevice = [dpr](double logical) { return logical * dpr; };
    // Rounding both ends up selects the rows whose sample lies in minY <= y < maxY: 1 to 3 at
    // ratio 1.5 gives rows 2 to 4.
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
        // The crossings must be in order because they are used in pairs, each pair bounding one
        // inside run. This is the even-odd rule: an area enclosed twice stays unpainted.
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
    // The longer image side in logical pixels, plus the pen and one spare: 800 x 600 at ratio 2
    // with pen 1 gives 402.
    const qint64 reach =
        qint64(std::ceil(qMax(image.width(), image.height()) / dpr)) + penWidth + 1;
    for (int i = 0; i < count; ++i) {
        const QPoint a = points[i];
        const QPoint b = points[(i + 1) % count];
        // Walk takes a step per pixel even outside the image, so very long edges are refused. All
        // edges are checked before the first dab, so a false result leaves the image untouched.
        // The widening to qint64 keeps the difference from overflowing int.
        if (std::llabs(qint64(b.x()) - a.x()) > 4 * reach ||
            std::llabs(qint64(b.y()) - a.y()) > 4 * reach)
            return false;
    }
    const Dabber dabber(image, penWidth, color);
    for (int i = 0; i < count; ++i) {
        const QPoint a = points[i];
        const QPoint b = points[(i + 1) % count];
        // Skips an edge that lies wholly beyond one side, by more than the pen can reach back.
        if (qMax(a.x(), b.x()) < -penWidth || qMax(a.y(), b.y()) < -penWidth ||
            qMin(a.x(), b.x()) > reach || qMin(a.y(), b.y()) > reach)
            continue;
        Walk(dabber, a.x(), a.y(), b.x(), b.y());
    }
    return true;
}

void FillRect(QImage &image, const QRect &rect, QRgb color) {
    const qreal dpr = image.devicePixelRatio();
    // The right and bottom ends are exclusive, hence left + width rather than QRect::right(),
    // which is one less; the sum is taken in qint64 so it cannot overflow.
    FillDeviceRect(image, ToDevice(rect.left(), dpr), ToDevice(rect.top(), dpr),
                   ToDevice(qint64(rect.left()) + rect.width(), dpr),
                   ToDevice(qint64(rect.top()) + rect.height(), dpr), color);
}

} // namespace Tarvelink
