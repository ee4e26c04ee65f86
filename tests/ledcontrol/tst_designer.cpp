#include "ledcontrol/designer/numberledplugin.h"
#include "ledcontrol/numberled.h"
#include "ledtestsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QTest>
#include <QUiLoader>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <exception>
#include <memory>

using namespace Tarvelink;

namespace {

// Only the built plugin, not whatever the system's Designer folder holds.
std::unique_ptr<QWidget> LoadWithModule(QIODevice &device) {
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(PLUGIN_DIR));
    std::unique_ptr<QWidget> form(loader.load(&device));
    if (!form)
        qWarning() << loader.errorString();
    return form;
}

// QUiLoader as it drives a plugin, but with a plugin object of this process,
// so that each case starts uninitialised and its controls can be inspected.
class InProcessLoader : public QUiLoader {
public:
    explicit InProcessLoader(NumberLEDPlugin &plugin) : m_plugin(plugin) { clearPluginPaths(); }

    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override {
        if (className != m_plugin.name())
            return QUiLoader::createWidget(className, parent, name);
        QWidget *widget = m_plugin.createWidget(parent);
        widget->setObjectName(name);
        return widget;
    }

private:
    NumberLEDPlugin &m_plugin;
};

std::unique_ptr<QFile> OpenForm() {
    auto file = std::make_unique<QFile>(QStringLiteral(FORM_FILE));
    if (!file->open(QIODevice::ReadOnly))
        return {};
    return file;
}

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QPluginLoader loader(QStringLiteral(PLUGIN_FILE));
        m_module = qobject_cast<QDesignerCustomWidgetInterface *>(loader.instance());
        QVERIFY2(m_module, qPrintable(loader.errorString()));
        std::unique_ptr<QFile> file = OpenForm();
        QVERIFY(file);
        m_form = LoadWithModule(*file);
        QVERIFY(m_form);
    }

    // Designer drops a widget whose class differs from the plugin's name, and
    // places a new one from domXml.
    void pluginPlacesADefaultControl() {
        QCOMPARE(m_module->name(), QStringLiteral("Tarvelink::NumberLED"));
        QCOMPARE(m_module->group(), QStringLiteral("Tarvelink"));
        QCOMPARE(m_module->includeFile(), QStringLiteral("tarvelink/numberled.h"));
        QVERIFY(!m_module->isContainer());
        QByteArray xml = m_module->domXml().toUtf8();
        QBuffer buffer(&xml);
        std::unique_ptr<QWidget> widget = LoadWithModule(buffer);
        QVERIFY(widget);
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), m_module->name());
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
        auto *led = m_form->findChild<QWidget *>(QStringLiteral("number"));
        QVERIFY(led);
        QCOMPARE(PlainValue(led->property(qPrintable(property))), expected);
    }

    // The plugin makes controls of the library this program links, so a host
    // of QUiLoader casts them and calls them like its own.
    void formControlsAreTheHostsClass() {
        auto *led = qobject_cast<NumberLED *>(m_form->findChild<QWidget *>("number"));
        QVERIFY(led);
        QCOMPARE(led->DecimalNum(), 2);
        QCOMPARE(led->Value(), 3.5f);
        led->setMode(2);
        led->setAlphaText(QStringLiteral("HELLO"));
        QCOMPARE(led->property("AlphaText"), QVariant(QStringLiteral("HELLO")));
        // The library's errors reach the host as the standard exceptions they are.
        QVERIFY_THROWS_EXCEPTION(std::exception, led->Caption(led->CaptionNum() + 5));
    }

    // A program loading a form at run time wants a working clock; Designer,
    // which initialises its plugins first, wants a still one.
    void timersFollowTheHost_data() {
        QTest::addColumn<bool>("inDesigner");
        QTest::newRow("host program") << false;
        QTest::newRow("Designer") << true;
    }
    void timersFollowTheHost() {
        QFETCH(bool, inDesigner);
        NumberLEDPlugin plugin;
        QDesignerFormEditorInterface core;
        if (inDesigner)
            plugin.initialize(&core);
        QCOMPARE(plugin.isInitialized(), inDesigner);
        InProcessLoader loader(plugin);
        std::unique_ptr<QFile> file = OpenForm();
        QVERIFY(file);
        std::unique_ptr<QWidget> form(loader.load(file.get()));
        QVERIFY(form);
        auto *clock = form->findChild<NumberLED *>(QStringLiteral("clock"));
        QVERIFY(clock);
        QCOMPARE(clock->Mode(), 0);
        QVERIFY(clock->FlashEnabled());
        QCOMPARE(clock->runMode(), !inDesigner);
        QCOMPARE(clock->clockRunning(), !inDesigner);
        QCOMPARE(clock->flashRunning(), !inDesigner);
    }

    // Values the control refuses reach it through Qt's property system: the
    // form loads, each control keeps its old value and says why.
    void formWithRefusedValuesLoads() {
        QByteArray xml = R"(<ui version="4.0"><class>Form</class>
 <widget class="QWidget" name="Form">
  <widget class="Tarvelink::NumberLED" name="pointer">
   <property name="MousePointer"><number>50</number></property>
  </widget>
  <widget class="Tarvelink::NumberLED" name="fonts">
   <property name="FontNum"><number>20000</number></property>
  </widget>
  <widget class="Tarvelink::NumberLED" name="captions">
   <property name="CaptionNum"><number>20000</number></property>
  </widget>
 </widget>
</ui>)";
        QBuffer buffer(&xml);
        for (const char *property : {"MousePointer", "FontNum", "CaptionNum"})
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("^NumberLED::%1: .* refused").arg(property)));
        std::unique_ptr<QWidget> form = LoadWithModule(buffer);
        QVERIFY(form);
        const auto led = [&](const char *name) {
            return form->findChild<QWidget *>(QLatin1String(name));
        };
        QVERIFY(led("pointer") && led("fonts") && led("captions"));
        QCOMPARE(led("pointer")->property("MousePointer"), QVariant(0));
        QCOMPARE(led("fonts")->property("FontNum"), QVariant(1));
        QCOMPARE(led("captions")->property("CaptionNum"), QVariant(0));
    }

    // Designer edits only properties of the types it knows.
    void propertiesHaveTypesDesignerEdits() {
        const QMetaObject &meta = NumberLED::staticMetaObject;
        const QMetaProperty pointer = meta.property(meta.indexOfProperty("MousePointer"));
        QCOMPARE(pointer.metaType(), QMetaType::fromType<int>());
    }

private:
    QDesignerCustomWidgetInterface *m_module = nullptr;
    std::unique_ptr<QWidget> m_form;
};

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
