#include "ledcontrol/numberled.h"
#include "ledcontrol/reference.h"
#include "ledtestsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaProperty>
#include <QTest>

using namespace Tarvelink;

class TestReference : public QObject {
    Q_OBJECT

private slots:
    // The page is made from the tables; a change of either shows here, and
    // the page as it should read is left beside the test to copy over.
    void pageIsTheDocument() {
        QFile document(QStringLiteral(SOURCE_DIR "/docs/numberled.md"));
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QString expected = ReferencePage();
        const QString written = QString::fromUtf8(document.readAll());
        if (written != expected) {
            QFile made(QCoreApplication::applicationDirPath() + "/numberled.md");
            QVERIFY(made.open(QIODevice::WriteOnly));
            made.write(expected.toUtf8());
            QFAIL(qPrintable("docs/numberled.md differs from the control's tables; the page as "
                             "it should read is " +
                             made.fileName()));
        }
        QVERIFY(!expected.contains(QStringLiteral("|  |")));
    }

    // Every property the meta-object has is described, in its order.
    void notesNameEveryProperty() {
        QStringList properties;
        const QMetaObject &meta = NumberLED::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            properties << QString::fromLatin1(meta.property(i).name());
        QStringList noted;
        for (const PropertyNote &note : PropertyNotes())
            noted << note.name;
        QCOMPARE(noted, properties);
    }

    // The limits the page states are the ones a write keeps to: one past
    // each end is refused, each end itself taken.
    void limitsAreTheWriteGuards_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("lowest");
        QTest::addColumn<qint64>("highest");
        for (const PropertyNote &note : PropertyNotes()) {
            if (note.lowest || note.highest)
                QTest::newRow(qPrintable(note.name))
                    << note.name << note.mode << note.lowest.value_or(-1)
                    << note.highest.value_or(-1);
        }
    }
    void limitsAreTheWriteGuards() {
        QFETCH(QString, property);
        QFETCH(int, mode);
        QFETCH(qint64, lowest);
        QFETCH(qint64, highest);
        const QByteArray name = property.toLatin1();
        NumberLED led;
        if (mode >= 0)
            led.setMode(mode);
        const auto value = [&] { return PlainValue(led.property(name)).toLongLong(); };
        if (lowest >= 0) {
            const qint64 before = value();
            led.setProperty(name, int(lowest - 1));
            QCOMPARE(value(), before);
            led.setProperty(name, int(lowest));
            QCOMPARE(value(), lowest);
        }
        if (highest >= 0) {
            led.setProperty(name, int(highest + 1));
            QVERIFY(value() != highest + 1);
            led.setProperty(name, int(highest));
            QCOMPARE(value(), highest);
        }
    }
};

QTEST_MAIN(TestReference)
#include "tst_reference.moc"
