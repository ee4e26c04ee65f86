/*
 * Describes the LED control to a form editor or loader and creates its instances. The pointer
 * m_core decides how they start: while it is null, createWidget makes controls in run mode, and
 * once initialize has stored an editor it makes them for editing. The mode is set at creation, so
 * controls made earlier keep theirs.
 */
#include "numberledplugin.h"

#include "ledcontrol/numberled.h"

#include <QIcon>

namespace Tarvelink {

NumberLEDPlugin::NumberLEDPlugin(QObject *parent) : QObject(parent) {}

QString NumberLEDPlugin::name() const {
    // Gives the name with its namespace, "Tarvelink::NumberLED"; domXml puts the same string into
    // the widget's class attribute, so the two cannot disagree.
    return QString::fromLatin1(NumberLED::staticMetaObject.className());
}

QString NumberLEDPlugin::group() const {
    return QStringLiteral("Tarvelink");
}

QString NumberLEDPlugin::toolTip() const {
    return QStringLiteral("Seven-segment LED display");
}

QString NumberLEDPlugin::whatsThis() const {
    return QStringLiteral("A clock, a number or a short text in seven-segment digits, "
                          "with flashing and free text captions.");
}

QString NumberLEDPlugin::includeFile() const {
    return QStringLiteral("tarvelink/numberled.h");
}

QIcon NumberLEDPlugin::icon() const {
    return {};
}

bool NumberLEDPlugin::isContainer() const {
    return false;
}

QString NumberLEDPlugin::domXml() const {
    return QStringLiteral(R"(<ui language="c++" displayname="NumberLED">
 <widget class="%1" name="numberLED">
  <property name="geometry">
   <rect>
    <x>0</x>
    <y>0</y>
    <width>320</width>
    <height>69</height>
   </rect>
  </property>
 </widget>
</ui>
)")
        .arg(name());
}

QWidget *NumberLEDPlugin::createWidget(QWidget *parent) {
    auto *led = new NumberLED(parent);
    led->setRunMode(m_core == nullptr);
    return led;
}

bool NumberLEDPlugin::isInitialized() const {
    return m_core != nullptr;
}

void NumberLEDPlugin::initialize(QDesignerFormEditorInterface *core) {
    // The first editor given stays; later calls change nothing.
    if (!m_core)
        m_core = core;
}

} // namespace Tarvelink
