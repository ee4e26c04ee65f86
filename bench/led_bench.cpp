// Microseconds per frame of a full NumberLED redraw, against Qt's QLCDNumber
// painting the same digits at the same size, and against a bare baseline that
// only fills the image and paints the 7 x 8 six-point polygons.
#include "ledcontrol/numberled.h"

#include <QApplication>
#include <QImage>
#include <QLCDNumber>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tarvelink;

namespace {

// Every case runs a batch of frames in turn, round after round, so a change of
// machine load touches all cases alike; the figure is the median batch.
constexpr int Rounds = 101;
// Twenty frames between two clock readings make the cost of reading the clock negligible. With 101
// rounds each case is timed over 2020 frames and leaves 101 figures, an odd count with one true
// middle.
constexpr int BatchFrames = 20;
// Seven cells at the default pitch and size fit 360 x 80 pixels, sixteen 800 x 80.
const QSize SevenCells(360, 80);
const QSize SixteenCells(800, 80);

// batches gets one entry a round, in microseconds per frame. The frame function owns what it draws
// with through shared pointers, because std::function needs a callable that can be copied and the
// cases are copied into the vector in main.
struct Case {
    std::string label;
    std::function<void()> frame;
    std::vector<double> batches;
};

// The first pass runs one batch of every case untimed, so that first-use work such as filling
// caches does not land in the figures.
void Measure(std::vector<Case> &cases) {
    for (Case &c : cases)
        for (int i = 0; i < BatchFrames; ++i)
            c.frame();
    for (int round = 0; round < Rounds; ++round)
        for (Case &c : cases) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < BatchFrames; ++i)
                c.frame();
            const std::chrono::duration<double, std::micro> spent =
                std::chrono::steady_clock::now() - start;
            c.batches.push_back(spent.count() / BatchFrames);
        }
}

// Takes a copy because nth_element reorders its input. For 101 values it returns the one at index
// 50 in sorted order. The list must not be empty.
double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

enum class Style { Bevel, Hexagon, Slanted };

const char *StyleName(Style style) {
    switch (style) {
    case Style::Bevel:
        return "bevel";
    case Style::Hexagon:
        return "hexagon";
    default:
        return "slanted";
    }
}

// clockPattern: the TimePatten of a clock, or -1 for number mode.
Case ControlCase(int cells, int clockPattern, Style style) {
    auto led = std::make_shared<NumberLED>();
    // The size follows the cell count, so the six-cell clock is drawn in the same 360 x 80 as the
    // seven-cell number.
    led->resize(cells > 7 ? SixteenCells : SevenCells);
    if (clockPattern >= 0) {
        led->setMode(0);
        led->setTimePatten(clockPattern);
    } else {
        led->setMode(1);
        led->setLEDBitNum(cells);
        led->setDecimalNum(1);
        led->setValue(-1234.5f);
    }
    // The styles build on each other: bevel keeps the control's defaults, hexagon changes the
    // type, and slanted changes the type and turns italic on as well.
    if (style != Style::Bevel)
        led->setLedType(0);
    if (style == Style::Slanted)
        led->setItalic(true);
    // Showing the control and running the pending events here gets its first show and paint done
    // before any measuring starts.
    led->show();
    QApplication::processEvents();
    char label[64];
    std::snprintf(label, sizeof label, "%s, %d cells, %s",
                  clockPattern < 0    ? "number"
                  : clockPattern == 0 ? "clock"
                                      : "clock+date",
                  cells, StyleName(style));
    // The lambda holds the pointer by value, which keeps the control alive for as long as its
    // case.
    return {label, [led] { led->Refresh(); }, {}};
}

Case LcdCase() {
    auto lcd = std::make_shared<QLCDNumber>(7);
    lcd->setSegmentStyle(QLCDNumber::Filled);
    lcd->resize(SevenCells);
    lcd->display(QStringLiteral("-1234.5"));
    // The image is made once and reused, so a frame costs a fill and a render but no allocation.
    auto image = std::make_shared<QImage>(SevenCells, QImage::Format_RGB32);
    return {"QLCDNumber, 7 digits",
            [lcd, image] {
                image->fill(Qt::white);
                lcd->render(image.get());
            },
            {}};
}

// The polygons are worked out in advance, leaving only the fill and the drawing in the timed part.
Case BareCase() {
    auto image = std::make_shared<QImage>(SevenCells, QImage::Format_RGB32);
    auto polygons = std::make_shared<std::vector<QPolygon>>();
    for (int cell = 0; cell < 7; ++cell)
        for (int segment = 0; segment < 8; ++segment) {
            // Cells are 49 pixels apart and segments 7. The last cell starts at 12 + 49 * 6 = 306
            // and ends at 331, and the lowest segment reaches down to 64, so everything lies
            // inside 360 x 80 and no drawing is clipped away.
            const int x = 12 + 49 * cell, y = 11 + 7 * segment;
            polygons->push_back(
                QPolygon({QPoint(x, y), QPoint(x + 4, y - 4), QPoint(x + 21, y - 4),
                          QPoint(x + 25, y), QPoint(x + 21, y + 4), QPoint(x + 4, y + 4)}));
        }
    return {"bare fill + 56 polygons",
            [image, polygons] {
                image->fill(Qt::white);
                QPainter painter(image.get());
                painter.setRenderHint(QPainter::Antialiasing, false);
                // Fill only: QPainter's outline pen costs three times the fill.
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::yellow);
                for (const QPolygon &polygon : *polygons)
                    painter.drawPolygon(polygon);
            },
            {}};
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The two references must stay first, as their medians are read by index below. The vector is
    // declared after app, so the widgets it holds are destroyed before the application is.
    std::vector<Case> cases = {LcdCase(), BareCase()};
    for (int cells : {7, 16})
        for (Style style : {Style::Bevel, Style::Hexagon, Style::Slanted})
            cases.push_back(ControlCase(cells, -1, style));
    // Pattern 0 is run as six cells and pattern 1 as sixteen. For a clock the count sets only the
    // widget size and the label.
    for (int pattern : {0, 1})
        for (Style style : {Style::Bevel, Style::Hexagon, Style::Slanted})
            cases.push_back(ControlCase(pattern ? 16 : 6, pattern, style));
    Measure(cases);

    const double lcd = Median(cases[0].batches);
    const double bare = Median(cases[1].batches);
    std::printf("%d rounds of %d frames, median per frame; 7 digits in %dx%d\n\n", Rounds,
                BatchFrames, SevenCells.width(), SevenCells.height());
    std::printf("%-34s %10s %12s %8s\n", "", "us/frame", "/QLCDNumber", "/bare");
    for (const Case &c : cases) {
        const double us = Median(c.batches);
        // Ratios below 1 mean faster than the reference: 30 us against an lcd median of 60 prints
        // 0.50. Each reference row shows 1.00 in its own column.
        std::printf("%-34s %10.1f %12.2f %8.2f\n", c.label.c_str(), us, us / lcd, us / bare);
    }
    return 0;
}
