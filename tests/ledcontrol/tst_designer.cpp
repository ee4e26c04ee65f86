#include "numberled.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPluginLoader>
#include <QTest>
#include <QUiLoader>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <memory>

using namespace Tarvelink;

namespace {

// Only the plugin under test, not whatever the system's Designer folder holds.
std::unique_ptr<QWidget> LoadForm(QIODevice &device) {
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(PLUGIN_DIR));
    std::unique_ptr<QWidget> form(loader.load(&device));
    if (!form)
        qWarning() << loader.errorString();
    return form;
}

std::unique_ptr<QWidget> LoadFormFile() {
    QFile file(QStringLiteral(FORM_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return LoadForm(file);
}

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QPluginLoader loader(QStringLiteral(PLUGIN_FILE));
        m_plugin = qobject_cast<QDesignerCustomWidgetInterface *>(loader.instance());
        QVERIFY2(m_plugin, qPrintable(loader.errorString()));
        m_form = LoadFormFile();
        QVERIFY(m_form);
    }

    // Designer drops a widget whose class differs from the plugin's name, and
    // places a new one from domXml.
    void pluginPlacesADefaultControl() {
        QCOMPARE(m_plugin->group(), QStringLiteral("Tarvelink"));
        QCOMPARE(m_plugin->includeFile(), QStringLiteral("numberled.h"));
        QVERIFY(!m_plugin->isContainer());
        QByteArray xml = m_plugin->domXml().toUtf8();
        QBuffer buffer(&xml);
        std::unique_ptr<QWidget> widget = LoadForm(buffer);
        QVERIFY(widget);
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), m_plugin->name());
        QVERIFY(qobject_cast<NumberLED *>(widget.get()));
        QCOMPARE(widget->size(), QSize(320, 69));
    }

    // The form sets Mode before the properties it guards (Value, Italic after
    // LedType, DecimalNum after LEDBitNum); each must arrive.
    void formSetsProperties_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("Mode") << "Mode" << QVariant(1);
        QTest::newRow("Value") << "Value" << QVariant(3.5f);
        QTest::newRow("DecimalNum") << "DecimalNum" << QVariant(2);
        QTest::newRow("LedType") << "LedType" << QVariant(0);
        QTest::newRow("Italic") << "Italic" << QVariant(true);
        QTest::newRow("LedOnColor") << "LedOnColor" << QVariant(255u);
        QTest::newRow("BorderWidth") << "BorderWidth" << QVariant(3);
        QTest::newRow("CaptionNum") << "CaptionNum" << QVariant(1);
        QTest::newRow("untouched LEDBitNum") << "LEDBitNum" << QVariant(7);
        QTest::newRow("geometry") << "geometry" << QVariant(QRect(10, 10, 320, 69));
    }
    void formSetsProperties() {
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        auto *led = m_form->findChild<NumberLED *>(QStringLiteral("number"));
        QVERIFY(led);
        QCOMPARE(led->property(qPrintable(property)), expected);
    }

    void formSetsCaptionsAndRedraws() {
        auto *led = m_form->findChild<NumberLED *>(QStringLiteral("number"));
        QVERIFY(led);
        QVERIFY(led->Caption(0));
        QCOMPARE(led->LitColor(), WinColor(255));
    }

    // A program loading a form at run time wants a working clock.
    void hostFormRunsTimers() {
        auto *clock = m_form->findChild<NumberLED *>(QStringLiteral("clock"));
        QVERIFY(clock);
        QVERIFY(clock->runMode());
        QCOMPARE(clock->Mode(), 0);
        QVERIFY(clock->clockRunning());
        QVERIFY(clock->flashRunning());
    }

    // Designer initialises its plugins once, for the rest of the process; so
    // this runs last, like Designer itself, after the host cases.
    void designerFormRunsNoTimers() {
        m_plugin->initialize(&m_core);
        QVERIFY(m_plugin->isInitialized());
        std::unique_ptr<QWidget> form = LoadFormFile();
        QVERIFY(form);
        auto *clock = form->findChild<NumberLED *>(QStringLiteral("clock"));
        QVERIFY(clock);
        QVERIFY(!clock->runMode());
        QCOMPARE(clock->Mode(), 0);
        QVERIFY(clock->FlashEnabled());
        QVERIFY(!clock->clockRunning());
        QVERIFY(!clock->flashRunning());
        auto *number = form->findChild<NumberLED *>(QStringLiteral("number"));
        QVERIFY(number);
        QCOMPARE(number->Value(), 3.5f);

        std::unique_ptr<QWidget> placed(m_plugin->createWidget(nullptr));
        auto *led = qobject_cast<NumberLED *>(placed.get());
        QVERIFY(led);
        led->setMode(0);
        led->setFlashEnabled(true);
        QVERIFY(!led->clockRunning());
        QVERIFY(!led->flashRunning());
    }

private:
    QDesignerFormEditorInterface m_core;
    QDesignerCustomWidgetInterface *m_plugin = nullptr;
    std::unique_ptr<QWidget> m_form;
};

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
