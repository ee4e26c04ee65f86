#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace Tarvelink {

// Offers NumberLED to Qt Designer and to QUiLoader. Designer initialises the
// plugin with its form editor before it creates any widget, so a control made
// after that is being edited and starts no timers; a host program loading a
// form at run time never initialises it and gets running controls.
class NumberLEDPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QDesignerCustomWidgetInterface_iid)
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit NumberLEDPlugin(QObject *parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QString domXml() const override;
    QWidget *createWidget(QWidget *parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface *core) override;

private:
    QDesignerFormEditorInterface *m_core = nullptr;
};

} // namespace Tarvelink
