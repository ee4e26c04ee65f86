#include "formrig.h"
#include "shell/clientarea.h"
#include "shell/toolbarpictures.h"

#include <QApplication>
#include <QtTest>

using namespace Tarvelink;

// At a device pixel ratio of 2 the window keeps its logical layout while the
// persistent image and the pictures are drawn at device resolution.
class TestHiDpi : public QObject {
    Q_OBJECT
private slots:
    void drawnPartsAreAtDeviceResolution();
};

void TestHiDpi::drawnPartsAreAtDeviceResolution() {
    FormRig rig;
    Form1 &f = *rig.form;
    QVERIFY(f.Form_Load());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.clientArea()->devicePixelRatioF(), 2.0);
    QCOMPARE(f.clientArea()->size(), QSize(524, 352));

    const DrawingSurface &s = f.Surface();
    QCOMPARE(s.devicePixelRatio(), 2.0);
    QCOMPARE(s.image().size(), QSize(1048, 704));
    QVERIFY(ShowsPicture(s, ToolbarPicture(0, 2.0), 3, 6));
    QVERIFY(ShowsPicture(s, ToolbarPicture(6, 2.0), 235, 6));

    // a one-pixel edge is two sharp device rows, not a blur
    const QImage &image = s.image();
    const QRgb shadow = ResolveColor(SystemColor(COLOR_BTNSHADOW)).rgb();
    const QRgb white = qRgb(255, 255, 255);
    const QRgb menu = ResolveColor(SystemColor(COLOR_MENU)).rgb();
    const int x = 2 * 400;
    QCOMPARE(image.pixel(x, 0), shadow);
    QCOMPARE(image.pixel(x, 1), shadow);
    QCOMPARE(image.pixel(x, 2), white);
    QCOMPARE(image.pixel(x, 3), white);
    QCOMPARE(image.pixel(x, 4), menu);
}

int main(int argc, char *argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
