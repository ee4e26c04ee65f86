#pragma once

#include "log/timestamp.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace Tarvelink {

class FindBox;
class LogModel;
class LogSearch;
class LogView;
class Terminal;

// The log's context menu (the right button on the log) and the window-wide
// shortcuts of its commands: copying as shown, selecting, finding, following
// new data, timestamps, and the two windows beside the log. The Tools and
// Readout windows are not built here; their items only ask for them.
class LogMenu : public QObject {
    Q_OBJECT
public:
    LogMenu(LogView &view, Terminal &terminal, QWidget &window);
    ~LogMenu() override;

    // The check marks and the view's following as the settings say; after
    // the settings file has been read.
    void ApplySettings();

    void mnuCopy_Click();
    void mnuCopyAll_Click();
    void mnuSelectAll_Click();
    void mnuCopyPayload_Click();
    void mnuFind_Click();
    void mnuFindBytes_Click();
    void mnuFindNext_Click();
    void mnuFindPrevious_Click();
    void mnuFollow_Click(bool checked);
    void mnuTimestamps_Click(bool checked);
    void mnuTimeFormat_Click(TimeFormat format);
    // Every line held shown again as a DataType index or DataTypeHexAscii.
    void mnuShowAs_Click(int dataType);

    // The connection entry's caption: Disconnect while the port is open
    // or its device awaited, else Connect.
    void ShowConnected(bool connected);

    FindBox *findBox() const;
    LogSearch &search() { return *m_search; }

    QMenu *mnuLog = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuCopyAll = nullptr;
    QAction *mnuCopyPayload = nullptr;
    QAction *mnuSelectAll = nullptr;
    QAction *mnuFind = nullptr;
    QAction *mnuFindBytes = nullptr;
    QMenu *mnuShowAs = nullptr;
    QAction *mnuShowAscii = nullptr;
    QAction *mnuShowDec = nullptr;
    QAction *mnuShowHex = nullptr;
    QAction *mnuShowHexAscii = nullptr;
    QMenu *mnuTimeFormat = nullptr;
    QAction *mnuTimeOfDay = nullptr;
    QAction *mnuDateTime = nullptr;
    QAction *mnuDelta = nullptr;
    QAction *mnuFollow = nullptr;
    QAction *mnuTimestamps = nullptr;
    // Resizable Window: the main window can be resized and maximised.
    QAction *mnuResizable = nullptr;
    // Disconnect or Connect, as the port stands (Ctrl+Shift+O).
    QAction *mnuConnect = nullptr;
    QAction *mnuTools = nullptr;
    QAction *mnuReadout = nullptr;
    // Shortcuts only (F3, Shift+F3), in the main window and the Find window.
    QAction *mnuFindNext = nullptr;
    QAction *mnuFindPrevious = nullptr;

signals:
    void toolsRequested();
    void connectionToggled();
    void resizableToggled(bool on);
    void readoutRequested();

private:
    void List1_ContextMenu(const QPoint &position);
    void CreateActions();
    void Find(bool forward);
    void OpenFindBox(bool byBytes);
    // The selected rows in log order, each range as the text source gives it.
    QString SelectedText(QString (LogModel::*source)(int, int) const) const;
    void Search_Progress(int percent);
    void Search_Finished(int row);
    void ShowStatus(const QString &text);

    LogView &m_view;
    Terminal &m_terminal;
    QWidget &m_window;
    QPointer<FindBox> m_findBox;
    LogSearch *m_search = nullptr;
    QString m_needle;
    bool m_byBytes = false;
};

} // namespace Tarvelink
