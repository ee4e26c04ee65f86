#pragma once

#include "log/timestamp.h"
#include "terminal/highlightsettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QAbstractItemModel;
class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace Tarvelink {

class Dialogs;
class FilterBox;
class FindBox;
class LogFilter;
class LogModel;
class LogSearch;
class LogView;
class Terminal;

// The log's context menu (the right button on the log) and the window-wide
// shortcuts of its commands: copying as shown, selecting, finding, showing
// only the lines that match, highlighting, following new data, timestamps,
// and the two windows beside the log. The Tools and
// Readout windows are not built here; their items only ask for them.
class LogMenu : public QObject {
    Q_OBJECT
public:
    LogMenu(LogView &view, Terminal &terminal, Dialogs &dialogs, QWidget &window);
    ~LogMenu() override;

    // The check marks, the view's following and the highlight rules as the
    // settings say; after the settings file has been read. The rules are
    // written back at shut-down.
    void ApplySettings();

    void mnuCopy_Click();
    void mnuCopyAll_Click();
    void mnuSelectAll_Click();
    void mnuCopyPayload_Click();
    void mnuFind_Click();
    void mnuFindBytes_Click();
    void mnuFindNext_Click();
    void mnuFindPrevious_Click();
    void mnuFilter_Click();
    void mnuHighlight_Click();
    void mnuFollow_Click(bool checked);
    void mnuTimestamps_Click(bool checked);
    void mnuTimeFormat_Click(TimeFormat format);
    // Every line held shown again as a DataType index or DataTypeHexAscii.
    void mnuShowAs_Click(int dataType);

    // The connection entry's caption: Disconnect while the port is open
    // or its device awaited, else Connect.
    void ShowConnected(bool connected);

    FindBox *findBox() const;
    FilterBox *filterBox() const;
    // The lines shown while a filter is on, else nothing.
    const LogFilter *filter() const { return m_filter; }
    // The log's row that a row of the view is (-1 for none).
    int LogRow(int viewRow) const;
    // Shows only the lines that match, or with an empty pattern all again; a
    // malformed one changes nothing and is reported in the Filter window.
    void SetFilter(const QString &pattern);
    const HighlightSet &Highlights() const { return m_highlights; }
    void SetHighlights(const HighlightSet &highlights);
    LogSearch &search() { return *m_search; }

    QMenu *mnuLog = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuCopyAll = nullptr;
    QAction *mnuCopyPayload = nullptr;
    QAction *mnuSelectAll = nullptr;
    QAction *mnuFind = nullptr;
    QAction *mnuFindBytes = nullptr;
    QAction *mnuFilter = nullptr;
    QAction *mnuHighlight = nullptr;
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
    // The status bar's message panel is to read text; empty clears it.
    void messageChanged(const QString &text);

private:
    void List1_ContextMenu(const QPoint &position);
    void CreateActions();
    void Find(bool forward);
    void OpenFindBox(bool byBytes);
    // The selected rows in order, as shown or their payloads only.
    QString SelectedText(bool payload) const;
    // Rows first to last of the view, as shown or their payloads only.
    QString ShownText(int first, int last, bool payload) const;
    void EndFilter();
    void ShowModel(QAbstractItemModel *model);
    void ShowFilterStatus();
    void Search_Progress(int percent);
    void Search_Finished(int row);
    void ShowStatus(const QString &text);

    LogView &m_view;
    Terminal &m_terminal;
    Dialogs &m_dialogs;
    QWidget &m_window;
    QPointer<FindBox> m_findBox;
    QPointer<FilterBox> m_filterBox;
    LogFilter *m_filter = nullptr;
    QString m_filterPattern;
    // The filter's counts go to the status bar once a frame at most.
    QTimer m_filterStatus;
    HighlightSet m_highlights;
    LogSearch *m_search = nullptr;
    QString m_needle;
    bool m_byBytes = false;
};

} // namespace Tarvelink
