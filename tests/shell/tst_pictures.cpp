/*
 * Draws the toolbar pictures and reads back their pixels. One test runs once per index and ratio
 * from its data table, drawing a single picture each time. The other two take the whole set and
 * compare its members with each other.
 */
#include "shell/toolbarpictures.h"

#include <QtTest>

using namespace Tarvelink;

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void sizeColoursAndBackground_data();
    void sizeColoursAndBackground();
    void everyPictureDiffers();
    void stateVariantsShareTheirMotif();
};

void TestPictures::sizeColoursAndBackground_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<qreal>("ratio");
    // Two rows for every picture: ratio 2.0 asks for the same 58 by 50 picture in 116 by 100
    // pixels.
    for (const qreal ratio : {1.0, 2.0})
        for (int i = 0; i < PictureCount; ++i)
            QTest::addRow("picture %d at %g", i, ratio) << i << ratio;
}

void TestPictures::sizeColoursAndBackground() {
    QFETCH(int, index);
    QFETCH(qreal, ratio);
    const QImage picture = ToolbarPicture(index, ratio);
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(58, 50));
    QCOMPARE(picture.size(), QSize(qRound(58 * ratio), qRound(50 * ratio)));
    QCOMPARE(picture.devicePixelRatio(), ratio);
    QVERIFY(picture.colorCount() <= 16);
    const QList<QRgb> palette = SixteenColors();
    for (const QRgb color : picture.colorTable())
        QVERIFY(palette.contains(color));
    const QColor grey(192, 192, 192);
    QCOMPARE(picture.pixelColor(0, 0), grey);
    QCOMPARE(picture.pixelColor(picture.width() - 1, picture.height() - 1), grey);
    // A caption sits in the bottom rows: some dark pixels there.
    int dark = 0;
    // Rows 36 to 49 at ratio 1, 72 to 99 at ratio 2; each black pixel adds one, as the comparison
    // counts as 0 or 1.
    for (int y = int(36 * ratio); y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += picture.pixelColor(x, y) == QColor(Qt::black);
    QVERIFY(dark > 20);
}

void TestPictures::everyPictureDiffers() {
    const auto pictures = ToolbarPictures();
    // j starts past i, so each pair is compared once and no picture with itself.
    for (int i = 0; i < PictureCount; ++i)
        for (int j = i + 1; j < PictureCount; ++j)
            QVERIFY2(pictures[i] != pictures[j], qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
}

// Send and Stop Sending show the same computer and arrow; Receive and Pause
// Receiving too; only the mark and the caption tell them apart.
void TestPictures::stateVariantsShareTheirMotif() {
    const auto pictures = ToolbarPictures();
    const QRect motif(0, 0, 58, 20);
    QCOMPARE(pictures[0].copy(motif), pictures[1].copy(motif));
    QCOMPARE(pictures[2].copy(motif), pictures[3].copy(motif));
    // Guards the two checks above against passing merely because that part is alike in all
    // pictures.
    QVERIFY(pictures[0].copy(motif) != pictures[2].copy(motif));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
