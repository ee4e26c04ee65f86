#include "formrig.h"
#include "shell/clientarea.h"
#include "shell/logmenu.h"
#include "shell/logview.h"
#include "shell/toolbarlayout.h"

#include <QComboBox>
#include <QFile>
#include <QtTest>

using namespace Tarvelink;

namespace {

const QSize Designed(Form1::ClientWidth, Form1::ClientHeight);

QByteArray WithTools(const QByteArray &toolsKeys, const QByteArray &more = {}) {
    return FormRig::DefaultSettings() + "[Tools]\r\n" + toolsKeys + more;
}

// Loaded and on screen, as a start leaves the window.
struct Shown : FormRig {
    explicit Shown(const QByteArray &settings) : FormRig(settings) {
        loaded = form->Form_Load();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    Form1 &f() { return *form; }
    QSize client() const { return form->clientArea()->size(); }
    // What the client area shows, the log and the data type list with it.
    QImage shown() const { return form->clientArea()->grab().toImage(); }
    // Closes the window as the user would; the settings file it wrote.
    QByteArray closeAndRead() {
        form->close();
        QFile file(settingsPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool loaded = false;
};

QRgb Menu() {
    return ResolveColor(SystemColor(COLOR_MENU)).rgb();
}
QRgb Shadow() {
    return ResolveColor(SystemColor(COLOR_BTNSHADOW)).rgb();
}
const QRgb White = qRgb(255, 255, 255);

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void fixedWindowStaysAtItsDesignedSize();
    void resizedWindowGivesTheLogTheRoom();
    void resizableEntrySwitchesAtOnce();
    void placeIsKeptAcrossRuns_data();
    void placeIsKeptAcrossRuns();
    void placeOffTheScreensIsLeftOut();

    void dataTypeAcrossRuns_data();
    void dataTypeAcrossRuns();
};

void TestMainWindow::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

// At Resizable=0 a place left by a resizable run is not taken, and a
// resize asked for changes nothing.
void TestMainWindow::fixedWindowStaysAtItsDesignedSize() {
    Shown s(WithTools("Resizable=0\r\n",
                      "[MainWindow]\r\nLeft=10\r\nTop=20\r\nWidth=700\r\nHeight=500\r\n"));
    QVERIFY(s.loaded);
    QVERIFY(!(s.f().windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!s.f().logMenu()->mnuResizable->isChecked());
    s.f().resize(800, 600);
    QCoreApplication::processEvents();
    QCOMPARE(s.client(), Designed);
    QCOMPARE(s.f().List1->geometry(), QRect(0, 62, 523, 264));
    const QByteArray written = s.closeAndRead();
    QVERIFY(written.contains("Resizable=0"));
    QVERIFY(written.contains("Width=700"));
}

// Wider and taller: the log fills the room down to two rows above the
// status bar, whose last panel reaches the new right edge; the toolbar's
// buttons and list stay where they were drawn, and no edge of the old
// status bar stays inside the new one.
void TestMainWindow::resizedWindowGivesTheLogTheRoom() {
    Shown s(WithTools("Resizable=1\r\n"));
    QVERIFY(s.f().windowFlags() & Qt::WindowMaximizeButtonHint);
    const int viewBefore = s.f().List1->viewport()->height();
    const QSize grow(230, 140);
    s.f().resize(s.f().size() + grow);
    QTRY_COMPARE(s.client(), Designed + grow);
    const int w = s.client().width(), h = s.client().height();
    QCOMPARE(s.f().Surface().size(), s.client());
    QCOMPARE(s.f().List1->geometry(), QRect(0, 62, w - 1, h - 88));
    QCOMPARE(s.f().List1->viewport()->height(), viewBefore + grow.height());
    QCOMPARE(s.f().cmbDataType->geometry(), QRect(304, 22, 91, 20));

    const QImage image = s.shown();
    const QRgb logBase = s.f().List1->viewport()->palette().color(QPalette::Base).rgb();
    // The log's new room shows the log, not the window's background.
    QCOMPARE(image.pixel(w - 60, h - 40), logBase);
    QCOMPARE(image.pixel(w - 60, h - 26), Menu());
    QCOMPARE(image.pixel(w - 1, h / 2), Menu());
    // The toolbar strip's groove runs the whole width.
    QCOMPARE(image.pixel(w - 20, 58), Shadow());
    QCOMPARE(image.pixel(w - 20, 59), White);
    // The message panel's sunken frame ends one column short of the edge.
    QCOMPARE(image.pixel(w - 100, h - 24), Shadow());
    QCOMPARE(image.pixel(w - 2, h - 10), White);
    QCOMPARE(image.pixel(w - 1, h - 10), Menu());
    // The buttons' pictures are where they were.
    QVERIFY(ShowsPicture(s.f().Surface(), ToolbarPicture(0), 3, 6));

    // Only wider: the panel's old right edge is inside the new panel.
    s.f().resize(s.f().size() + QSize(60, 0));
    QTRY_COMPARE(s.client().width(), w + 60);
    const QImage wider = s.shown();
    QCOMPARE(wider.pixel(w - 2, h - 10), Menu());
    QCOMPARE(wider.pixel(w + 58, h - 10), White);
}

void TestMainWindow::resizableEntrySwitchesAtOnce() {
    Shown s(FormRig::DefaultSettings());
    const QString message = QStringLiteral("--- /dev/ttyUSB0 lost 12:00:01.234");
    s.f().ShowMessage(message);
    QAction *entry = s.f().logMenu()->mnuResizable;
    entry->trigger();
    QVERIFY(s.f().terminal().Options().Resizable);
    QVERIFY(s.f().isVisible());
    s.f().Surface().setRecording(true);
    s.f().resize(s.f().size() + QSize(100, 50));
    QTRY_COMPARE(s.client(), Designed + QSize(100, 50));
    // The message shown before is drawn again in the panel that moved.
    QCOMPARE(s.f().MessageRect().bottom, s.client().height() - 4);
    QVERIFY(RecordedTexts(s.f().Surface()).contains(message));

    s.f().showMaximized();
    QTRY_VERIFY(s.f().isMaximized());
    entry->trigger();
    QVERIFY(!s.f().terminal().Options().Resizable);
    QTRY_COMPARE(s.client(), Designed);
    QVERIFY(!s.f().isMaximized());
    QVERIFY(!(s.f().windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(s.f().List1->geometry(), QRect(0, 62, 523, 264));
    QCOMPARE(s.f().Surface().size(), Designed);
    QVERIFY(s.closeAndRead().contains("Resizable=0"));
}

void TestMainWindow::placeIsKeptAcrossRuns_data() {
    QTest::addColumn<bool>("maximised");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

// The place is the window's when not maximised; a maximised window opens
// maximised again and goes back to that place when restored.
void TestMainWindow::placeIsKeptAcrossRuns() {
    QFETCH(bool, maximised);
    const QRect place(40, 30, 640, 460);
    QByteArray written;
    {
        Shown first(WithTools("Resizable=1\r\n"));
        first.f().setGeometry(place);
        QTRY_COMPARE(first.f().geometry(), place);
        if (maximised) {
            first.f().showMaximized();
            QTRY_VERIFY(first.f().isMaximized());
        }
        written = first.closeAndRead();
    }
    QVERIFY(written.contains("[MainWindow]\r\nLeft=40\r\nTop=30\r\nWidth=640\r\nHeight=460\r\n"));
    QVERIFY(written.contains(maximised ? "Maximized=1" : "Maximized=0"));

    Shown next(written);
    QCOMPARE(next.f().isMaximized(), maximised);
    if (maximised) {
        next.f().showNormal();
        QTRY_VERIFY(!next.f().isMaximized());
    }
    QTRY_COMPARE(next.f().geometry(), place);
    QCOMPARE(next.f().List1->geometry(), LogGeometry(next.client()));
}

// A place on a screen no longer there opens centred at the designed size;
// one smaller than the designed window opens at the designed size.
void TestMainWindow::placeOffTheScreensIsLeftOut() {
    Shown away(WithTools("Resizable=1\r\n",
                         "[MainWindow]\r\nLeft=-9000\r\nTop=20\r\nWidth=700\r\nHeight=500\r\n"));
    QCOMPARE(away.client(), Designed);
    QVERIFY(away.f().screen()->availableGeometry().contains(away.f().geometry()));

    Shown small(WithTools("Resizable=1\r\n",
                          "[MainWindow]\r\nLeft=10\r\nTop=20\r\nWidth=100\r\nHeight=80\r\n"));
    QCOMPARE(small.client(), Designed);
    QCOMPARE(small.f().geometry().topLeft(), QPoint(10, 20));
}

void TestMainWindow::dataTypeAcrossRuns_data() {
    QTest::addColumn<QByteArray>("remember");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("next");
    QTest::newRow("remembered Ascii") << QByteArray("RememberMode=1\r\n") << 0 << 0;
    QTest::newRow("remembered Dec") << QByteArray("RememberMode=1\r\n") << 1 << 1;
    QTest::newRow("remembered Hex") << QByteArray("RememberMode=1\r\n") << 2 << 2;
    QTest::newRow("not remembered") << QByteArray("RememberMode=0\r\n") << 0 << 2;
    QTest::newRow("by default") << QByteArray() << 1 << 2;
}

// The representation chosen on the toolbar in one run starts the next one
// when remembered; else every start is Hex.
void TestMainWindow::dataTypeAcrossRuns() {
    QFETCH(QByteArray, remember);
    QFETCH(int, chosen);
    QFETCH(int, next);
    QByteArray written;
    {
        Shown first(WithTools(remember));
        QCOMPARE(first.f().cmbDataType->currentIndex(), 2);
        first.f().cmbDataType->setCurrentIndex(chosen);
        written = first.closeAndRead();
    }
    Shown again(written);
    QCOMPARE(again.f().cmbDataType->currentIndex(), next);
    QCOMPARE(again.f().DataType(), next);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
