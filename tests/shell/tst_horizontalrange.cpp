#include "log/logmodel.h"
#include "shell/logview.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

using namespace Tarvelink;

namespace {

// The rightmost column of the viewport's picture that holds ink, or -1.
int RightmostInk(const QImage &shown) {
    for (int x = shown.width() - 1; x >= 0; --x)
        for (int y = 0; y < shown.height(); ++y)
            if (qGray(shown.pixel(x, y)) < 128)
                return x;
    return -1;
}

} // namespace

// Run at the scale factor the build gives it: the log's widest line ends
// where the horizontal range does, however many device pixels a logical one
// takes.
class TestHorizontalRange : public QObject {
    Q_OBJECT
private slots:
    void rangeEndsAtTheLastGlyph_data();
    void rangeEndsAtTheLastGlyph();
};

void TestHorizontalRange::rangeEndsAtTheLastGlyph_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("dataType");
    QTest::newRow("3000 bytes in Ascii") << 3000 << DataTypeAscii;
    QTest::newRow("1000 bytes in Hex") << 1000 << DataTypeHex;
    QTest::newRow("80 bytes in Ascii") << 80 << DataTypeAscii;
}

void TestHorizontalRange::rangeEndsAtTheLastGlyph() {
    QFETCH(int, bytes);
    QFETCH(int, dataType);
    LogModel log;
    log.append(false, dataType, QByteArray(bytes, 'M'));
    log.append(false, dataType, "short");
    LogView view;
    view.setModel(&log);
    view.resize(523, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar *bar = view.horizontalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const QImage shown = view.viewport()->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    const int width = view.viewport()->width();
    const int cell = view.fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const int ink = int(RightmostInk(shown) / ratio);
    // The last glyph ends within the margin and a cell of the right edge.
    QVERIFY2(ink >= width - 4 - cell - 1 && ink < width,
             qPrintable(QStringLiteral("ink ends at %1 of %2").arg(ink).arg(width)));
    // One step further shows nothing new: the range ends there.
    bar->setValue(bar->maximum() + 50);
    QCOMPARE(bar->value(), bar->maximum());
}

int main(int argc, char *argv[]) {
    qputenv("QT_SCALE_FACTOR", SCALE_FACTOR);
    QApplication app(argc, argv);
    TestHorizontalRange test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_horizontalrange.moc"
