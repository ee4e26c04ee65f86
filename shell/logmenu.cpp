/*
 * Ties the log's view to the terminal and to the find, filter and highlight boxes: it builds the
 * context menu's actions and carries out what they ask, or passes it on as signals. Rows come in
 * two kinds, those of the view and those of the whole log, which are the same until a filter
 * stands between them. m_filter is null while no filter is on, and methods that deal in rows test
 * it to choose their source. Searches run over the whole log and report back through
 * Search_Progress and Search_Finished. ApplySettings is a separate step after construction that
 * loads the stored choices.
 */
#include "logmenu.h"

#include "filterbox.h"
#include "findbox.h"
#include "highlightdialog.h"
#include "log/frameclock.h"
#include "log/lineformat.h"
#include "log/logfilter.h"
#include "log/logsearch.h"
#include "logview.h"
#include "platform/gui/dialogs.h"
#include "terminal/terminal.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace Tarvelink {

namespace {

// The owner frees the action. An empty key list leaves it without a shortcut; with keys, it
// answers throughout a window that carries the action and not just in one focused widget.
QAction *Command(QObject *owner, const QString &caption, const QList<QKeySequence> &keys) {
    auto *action = new QAction(caption, owner);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// Centred over the window, the box would hide the line it finds, which the
// view brings to its middle; beside the window, where the screen has room.
void PlaceBesideWindow(QWidget &box, const QWidget &window) {
    // The box has not been shown yet, so it needs its proper size before the fit is tested below.
    box.adjustSize();
    const QRect frame = window.frameGeometry();
    const QScreen *screen = window.screen();
    // Tries the right side first, then below. A window frame at (100, 50) of 800 by 600 has
    // right() 899 and bottom() 649, which gives (907, 50) and then (100, 657). If the box fits
    // wholly at neither place, it is not moved.
    for (const QPoint &at :
         {QPoint(frame.right() + 8, frame.top()), QPoint(frame.left(), frame.bottom() + 8)}) {
        if (screen && screen->availableGeometry().contains(QRect(at, box.frameSize()))) {
            box.move(at);
            return;
        }
    }
}

} // namespace

LogMenu::LogMenu(LogView &view, Terminal &terminal, Dialogs &dialogs, QWidget &window)
    : QObject(&window), m_view(view), m_terminal(terminal), m_dialogs(dialogs), m_window(window),
      m_search(new LogSearch(terminal.Log(), this)) {
    CreateActions();
    // One shot for each start: the timer gathers a burst of count changes into one message, as set
    // up in SetFilter.
    m_filterStatus.setSingleShot(true);
    connect(&m_filterStatus, &QTimer::timeout, this, &LogMenu::ShowFilterStatus);
    m_view.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_view, &QWidget::customContextMenuRequested, this, &LogMenu::List1_ContextMenu);
    connect(m_search, &LogSearch::progress, this, &LogMenu::Search_Progress);
    connect(m_search, &LogSearch::finished, this, &LogMenu::Search_Finished);
}

LogMenu::~LogMenu() {
    // The boxes belong to the window, not to this object, so they must be deleted here in case the
    // menu goes first. If the window has already deleted them the guarded pointers give null, and
    // deleting null does nothing.
    delete m_findBox.data();
    delete m_filterBox.data();
}

FindBox *LogMenu::findBox() const {
    return m_findBox.data();
}

FilterBox *LogMenu::filterBox() const {
    return m_filterBox.data();
}

void LogMenu::CreateActions() {
    mnuLog = new QMenu(&m_window);
    mnuCopy = Command(
        this, QStringLiteral("Copy"),
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    mnuCopyAll = Command(this, QStringLiteral("Copy All"), {});
    mnuCopyPayload = Command(this, QStringLiteral("Copy Payload"),
                             {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)});
    mnuSelectAll =
        Command(this, QStringLiteral("Select All"), {QKeySequence(Qt::CTRL | Qt::Key_A)});
    mnuFind =
        Command(this, QStringLiteral("Find..."), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)});
    mnuFindBytes = Command(this, QStringLiteral("Find Bytes..."), {});
    mnuFilter = Command(this, QStringLiteral("Filter..."),
                        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)});
    mnuHighlight = Command(this, QStringLiteral("Highlight..."), {});
    mnuShowAs = new QMenu(QStringLiteral("Show Whole Log As"), mnuLog);
    mnuShowAscii =
        Command(this, QStringLiteral("Ascii"), {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A)});
    mnuShowDec =
        Command(this, QStringLiteral("Dec"), {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D)});
    mnuShowHex =
        Command(this, QStringLiteral("Hex"), {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H)});
    mnuShowHexAscii = Command(this, QStringLiteral("Hex + Ascii"), {});
    mnuShowAs->addActions({mnuShowAscii, mnuShowDec, mnuShowHex, mnuShowHexAscii});
    mnuFollow = Command(this, QStringLiteral("Follow New Data"), {});
    mnuFollow->setCheckable(true);
    mnuTimestamps = Command(this, QStringLiteral("Timestamps"), {});
    mnuTimestamps->setCheckable(true);
    mnuTimeFormat = new QMenu(QStringLiteral("Time Format"), mnuLog);
    mnuTimeOfDay = Command(this, QStringLiteral("Time (hh:mm:ss.zzz)"), {});
    mnuDateTime = Command(this, QStringLiteral("Date and Time"), {});
    mnuDelta = Command(this, QStringLiteral("Since Previous Line (+s.mmm)"), {});
    // An action group is exclusive by default: checking one format unchecks the others, so
    // ApplySettings needs to check just the stored one.
    auto *formats = new QActionGroup(this);
    for (QAction *format : {mnuTimeOfDay, mnuDateTime, mnuDelta}) {
        format->setCheckable(true);
        formats->addAction(format);
    }
    mnuTimeFormat->addActions({mnuTimeOfDay, mnuDateTime, mnuDelta});
    mnuResizable = Command(this, QStringLiteral("Resizable Window"), {});
    mnuResizable->setCheckable(true);
    mnuConnect = Command(this, QStringLiteral("Disconnect"),
                         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
    mnuTools = Command(this, QStringLiteral("Tools..."), {QKeySequence(Qt::CTRL | Qt::Key_T)});
    mnuReadout = Command(this, QStringLiteral("Readout..."), {QKeySequence(Qt::CTRL | Qt::Key_D)});
    // These two are in no menu. They work through their keys, in the main window and, once it is
    // built, in the Find window.
    mnuFindNext = Command(this, QStringLiteral("Find Next"), {QKeySequence(Qt::Key_F3)});
    mnuFindPrevious =
        Command(this, QStringLiteral("Find Previous"), {QKeySequence(Qt::SHIFT | Qt::Key_F3)});

    mnuLog->addActions({mnuCopy, mnuCopyAll, mnuCopyPayload, mnuSelectAll});
    mnuLog->addSeparator();
    mnuLog->addActions({mnuFind, mnuFindBytes, mnuFilter, mnuHighlight});
    mnuLog->addSeparator();
    mnuLog->addMenu(mnuShowAs);
    mnuLog->addActions({mnuFollow, mnuTimestamps});
    mnuLog->addMenu(mnuTimeFormat);
    mnuLog->addAction(mnuResizable);
    mnuLog->addSeparator();
    mnuLog->addActions({mnuConnect, mnuTools, mnuReadout});
    // The main window carries the shortcuts, wherever its focus is.
    m_window.addActions({mnuCopy, mnuCopyAll, mnuCopyPayload, mnuSelectAll, mnuFind, mnuFindBytes,
                         mnuFilter, mnuShowAscii, mnuShowDec, mnuShowHex, mnuShowHexAscii,
                         mnuFollow, mnuTimestamps, mnuConnect, mnuTools, mnuReadout, mnuFindNext,
                         mnuFindPrevious});

    connect(mnuCopy, &QAction::triggered, this, &LogMenu::mnuCopy_Click);
    connect(mnuCopyAll, &QAction::triggered, this, &LogMenu::mnuCopyAll_Click);
    connect(mnuCopyPayload, &QAction::triggered, this, &LogMenu::mnuCopyPayload_Click);
    connect(mnuSelectAll, &QAction::triggered, this, &LogMenu::mnuSelectAll_Click);
    connect(mnuFind, &QAction::triggered, this, &LogMenu::mnuFind_Click);
    connect(mnuFindBytes, &QAction::triggered, this, &LogMenu::mnuFindBytes_Click);
    connect(mnuFilter, &QAction::triggered, this, &LogMenu::mnuFilter_Click);
    connect(mnuHighlight, &QAction::triggered, this, &LogMenu::mnuHighlight_Click);
    connect(mnuFindNext, &QAction::triggered, this, &LogMenu::mnuFindNext_Click);
    connect(mnuFindPrevious, &QAction::triggered, this, &LogMenu::mnuFindPrevious_Click);
    const std::pair<QAction *, int> shownAs[] = {{mnuShowAscii, DataTypeAscii},
                                                 {mnuShowDec, DataTypeDec},
                                                 {mnuShowHex, DataTypeHex},
                                                 {mnuShowHexAscii, DataTypeHexAscii}};
    // A structured binding cannot be captured by name in C++17, hence the init capture. The copy
    // also outlives the local table.
    for (const auto &[action, dataType] : shownAs)
        connect(action, &QAction::triggered, this,
                [this, type = dataType] { mnuShowAs_Click(type); });
    // Uses triggered and not toggled: setChecked() in ApplySettings does not emit triggered, so
    // loading the options does not run these handlers and set them again.
    connect(mnuFollow, &QAction::triggered, this, &LogMenu::mnuFollow_Click);
    connect(mnuTimestamps, &QAction::triggered, this, &LogMenu::mnuTimestamps_Click);
    const std::pair<QAction *, TimeFormat> timeFormats[] = {{mnuTimeOfDay, TimeFormat::Time},
                                                            {mnuDateTime, TimeFormat::DateTime},
                                                            {mnuDelta, TimeFormat::Delta}};
    for (const auto &[action, format] : timeFormats)
        connect(action, &QAction::triggered, this, [this, f = format] { mnuTimeFormat_Click(f); });
    // The remaining four actions leave as this object's own signals; nothing is done about them
    // here.
    connect(mnuResizable, &QAction::triggered, this, &LogMenu::resizableToggled);
    connect(mnuConnect, &QAction::triggered, this, &LogMenu::connectionToggled);
    connect(mnuTools, &QAction::triggered, this, &LogMenu::toolsRequested);
    connect(mnuReadout, &QAction::triggered, this, &LogMenu::readoutRequested);
}

// Brings the ticks, the view and the highlight rules in line with what the terminal holds, so the
// terminal must have its options before this is called. It also registers a settings source, which
// makes it a step for start-up and not a refresh.
void LogMenu::ApplySettings() {
    mnuFollow->setChecked(m_terminal.Options().Follow);
    m_view.setFollow(m_terminal.Options().Follow);
    mnuTimestamps->setChecked(m_terminal.Options().Timestamps);
    mnuResizable->setChecked(m_terminal.Options().Resizable);
    switch (m_terminal.Options().TimeFormat) {
    case TimeFormat::Time:
        mnuTimeOfDay->setChecked(true);
        break;
    case TimeFormat::DateTime:
        mnuDateTime->setChecked(true);
        break;
    case TimeFormat::Delta:
        mnuDelta->setChecked(true);
        break;
    }
    SetHighlights(ReadHighlights(m_terminal.settingsPath()));
    // The lambda reads m_highlights when it is called, not now, so it returns the rules as last
    // edited. It holds this, so the menu must still exist whenever the terminal calls it.
    m_terminal.AddSettingsSource([this] { return HighlightSection(m_highlights); });
}

void LogMenu::List1_ContextMenu(const QPoint &position) {
    // A scroll area reports the position in its viewport's coordinates, so the viewport has to do
    // the mapping; the view's own frame would shift the menu.
    mnuLog->popup(m_view.viewport()->mapToGlobal(position));
}

// Selected rows in order; a selection made of several ranges copies them
// one after the other.
QString LogMenu::SelectedText(bool payload) const {
    // Ranges are not kept in row order: with rows 10 to 12 picked first and 2 to 3 added later,
    // the lower lines could be copied first without the sort.
    QList<QItemSelectionRange> ranges = m_view.selectionModel()->selection();
    std::sort(ranges.begin(), ranges.end(),
              [](const QItemSelectionRange &a, const QItemSelectionRange &b) {
                  return a.top() < b.top();
              });
    QString text;
    for (const QItemSelectionRange &range : ranges) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += ShownText(range.top(), range.bottom(), payload);
    }
    return text;
}

// Both ends are rows of the view and are included. With a filter on they count its rows, so the
// text must come from the filter; the same numbers would name other lines in the log.
QString LogMenu::ShownText(int first, int last, bool payload) const {
    if (m_filter)
        return payload ? m_filter->payloadText(first, last) : m_filter->text(first, last);
    const LogModel &log = m_terminal.Log();
    return payload ? log.payloadText(first, last) : log.text(first, last);
}

void LogMenu::mnuCopy_Click() {
    // With nothing selected the clipboard keeps what it had.
    if (m_view.selectionModel()->hasSelection())
        QApplication::clipboard()->setText(SelectedText(false));
}

void LogMenu::mnuCopyPayload_Click() {
    if (m_view.selectionModel()->hasSelection())
        QApplication::clipboard()->setText(SelectedText(true));
}

// The lines shown: with a filter on, only those that match.
void LogMenu::mnuCopyAll_Click() {
    const int rows = m_view.model()->rowCount();
    // An empty view would give a last row of -1, so nothing is copied and the clipboard stays as
    // it is.
    if (rows > 0)
        QApplication::clipboard()->setText(ShownText(0, rows - 1, false));
}

void LogMenu::mnuSelectAll_Click() {
    m_view.selectAll();
}

void LogMenu::mnuFind_Click() {
    OpenFindBox(false);
}

void LogMenu::mnuFindBytes_Click() {
    OpenFindBox(true);
}

void LogMenu::OpenFindBox(bool byBytes) {
    // Built at first use and used again while it exists, so the connections are made once for each
    // box. A search still running is cancelled when the box is closed.
    if (!m_findBox) {
        m_findBox = new FindBox(&m_window);
        // A window shortcut answers in windows that carry the action; this lets F3 and Shift+F3
        // work while the Find window is active.
        m_findBox->addActions({mnuFindNext, mnuFindPrevious});
        connect(m_findBox, &FindBox::FindRequested, this, &LogMenu::Find);
        connect(m_findBox, &QDialog::finished, m_search, &LogSearch::cancel);
        PlaceBesideWindow(*m_findBox, m_window);
    }
    m_findBox->chkBytes->setChecked(byBytes);
    m_findBox->txtFind->setText(m_needle);
    m_findBox->txtFind->selectAll();
    m_findBox->show();
    m_findBox->raise();
    m_findBox->activateWindow();
    m_findBox->txtFind->setFocus();
}

void LogMenu::mnuFindNext_Click() {
    Find(true);
}

void LogMenu::mnuFindPrevious_Click() {
    Find(false);
}

// From the row the view's cursor is on; with nothing to look for yet, the
// Find window asks for it.
void LogMenu::Find(bool forward) {
    // While the Find window is visible its fields decide, even if F3 was pressed in the main
    // window. After it is closed the needle and mode kept here still serve, so a search can be
    // repeated without it.
    if (m_findBox && m_findBox->isVisible()) {
        m_needle = m_findBox->Needle();
        m_byBytes = m_findBox->ByBytes();
    }
    if (m_needle.isEmpty()) {
        OpenFindBox(m_byBytes);
        return;
    }
    const QModelIndex current = m_view.currentIndex();
    // The search counts rows of the whole log, so the cursor's row is translated first. With a
    // filter showing log rows 4, 9 and 20, a cursor on view row 1 starts from 9. -1 means the view
    // has no current row.
    const int from = current.isValid() ? LogRow(current.row()) : -1;
    ShowStatus(QString());
    if (!m_byBytes) {
        m_search->start(m_needle, from, forward);
        return;
    }
    QString bad;
    // Text that does not parse as hex bytes starts no search; the part at fault is named in the
    // Find window.
    const std::optional<QByteArray> pattern = ParseHexPattern(m_needle, &bad);
    if (!pattern) {
        ShowStatus(QStringLiteral("Not a hex byte: %1").arg(bad));
        return;
    }
    m_search->startBytes(*pattern, from, forward);
}

void LogMenu::Search_Progress(int percent) {
    ShowStatus(QStringLiteral("Searching... %1%").arg(percent));
}

void LogMenu::Search_Finished(int row) {
    if (row < 0) {
        ShowStatus(QStringLiteral("Not found"));
        return;
    }
    const int shown = m_filter ? m_filter->rowOf(row) : row;
    if (shown < 0) {
        ShowStatus(QStringLiteral("Found in line %1, which the filter hides").arg(row + 1));
        return;
    }
    ShowStatus(QString());
    m_view.selectRow(shown);
}

int LogMenu::LogRow(int viewRow) const {
    return m_filter ? m_filter->logRow(viewRow) : viewRow;
}

void LogMenu::mnuFilter_Click() {
    if (!m_filterBox) {
        m_filterBox = new FilterBox(&m_window);
        // Filled in before PatternChanged is connected, so restoring the text does not set a
        // filter by itself.
        m_filterBox->txtFilter->setText(m_filterPattern);
        connect(m_filterBox, &FilterBox::PatternChanged, this, &LogMenu::SetFilter);
        // Enter takes up again a pattern the box still holds from before.
        connect(m_filterBox->txtFilter, &QLineEdit::returnPressed, this,
                [this] { SetFilter(m_filterBox->Pattern()); });
        // Closing the box takes the filter off, whichever way it is closed.
        connect(m_filterBox, &QDialog::finished, this, &LogMenu::EndFilter);
        PlaceBesideWindow(*m_filterBox, m_window);
    }
    m_filterBox->txtFilter->selectAll();
    m_filterBox->show();
    m_filterBox->raise();
    m_filterBox->activateWindow();
    m_filterBox->txtFilter->setFocus();
}

// An empty pattern means no filter. A malformed one is reported in the box and leaves the filter
// and m_filterPattern as they were, so a half-typed expression does not disturb the lines shown.
void LogMenu::SetFilter(const QString &pattern) {
    if (pattern.isEmpty()) {
        EndFilter();
        return;
    }
    LineMatcher matcher = LineMatcher::Pattern(pattern);
    if (!matcher.error().isEmpty()) {
        if (m_filterBox)
            m_filterBox->ShowStatus(matcher.error());
        return;
    }
    if (m_filterBox)
        m_filterBox->ShowStatus(QString());
    m_filterPattern = pattern;
    if (!m_filter) {
        m_filter = new LogFilter(m_terminal.Log(), this);
        // The first change starts the timer, and further ones find it active and do nothing. The
        // message is then written once for the batch, with the counts as they stand at that
        // moment.
        connect(m_filter, &LogFilter::countsChanged, this, [this] {
            if (!m_filterStatus.isActive())
                m_filterStatus.start(MsToNextFrame());
        });
        // The matcher goes in before the view is given the model, so the view does not start on a
        // filter without one. Later patterns just replace the matcher, and the view keeps its
        // model.
        m_filter->setMatcher(std::move(matcher));
        ShowModel(m_filter);
    } else {
        m_filter->setMatcher(std::move(matcher));
    }
    ShowFilterStatus();
}

// The line the cursor was on stays in sight among all the lines again.
void LogMenu::EndFilter() {
    m_filterPattern.clear();
    // The box can be closed with no filter on; the view and the message are then left alone.
    if (!m_filter)
        return;
    // This must be read before the models are swapped: the swap loses the current index, and just
    // the filter can turn its row into a log row.
    const QModelIndex current = m_view.currentIndex();
    const int row = current.isValid() ? m_filter->logRow(current.row()) : -1;
    ShowModel(&m_terminal.Log());
    // The view has let go of the filter by now; deleting it sooner would take the model from under
    // the view. The exchange makes m_filter null before the delete runs, so anything called during
    // it sees no filter.
    delete std::exchange(m_filter, nullptr);
    // Drops a count message still waiting for its frame.
    m_filterStatus.stop();
    // The view shows the whole log again, so the log row serves directly as the view row.
    if (row >= 0)
        m_view.selectRow(row);
    emit messageChanged(QString());
}

// The view makes a selection model for each model it is given and keeps
// the old one; toggling the filter all day should not pile them up.
void LogMenu::ShowModel(QAbstractItemModel *model) {
    // Fetched before setModel() replaces it and deleted after, once the view no longer uses it.
    QItemSelectionModel *old = m_view.selectionModel();
    m_view.setModel(model);
    delete old;
}

void LogMenu::ShowFilterStatus() {
    if (!m_filter)
        return;
    emit messageChanged(QStringLiteral("filter: %1, %2 of %3 lines")
                            .arg(m_filterPattern)
                            .arg(m_filter->rowCount())
                            .arg(m_terminal.Log().count()));
}

void LogMenu::mnuHighlight_Click() {
    // Events are handled while the dialog is up, so the window may be destroyed meanwhile, and
    // this menu and the dialog with it. The guarded pointers then turn null, and self is tested
    // before a member is touched.
    QPointer<HighlightDialog> dialog = new HighlightDialog(m_highlights, &m_window);
    QPointer<LogMenu> self(this);
    m_dialogs.ShowModal(*dialog);
    if (self && dialog && dialog->result() == QDialog::Accepted)
        SetHighlights(dialog->Result());
    // As a child of the window the dialog would otherwise stay in memory until the window goes.
    delete dialog.data();
}

// The rules are kept as the user typed them, for the dialog and the settings; the log gets a form
// made from them.
void LogMenu::SetHighlights(const HighlightSet &highlights) {
    m_highlights = highlights;
    m_terminal.Log().setHighlights(HighlightRules(highlights));
}

// The caption names what a click will do, not the present state.
void LogMenu::ShowConnected(bool connected) {
    mnuConnect->setText(connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
}

// Search messages go to the Find window alone; if it has not been built the text is dropped.
void LogMenu::ShowStatus(const QString &text) {
    if (m_findBox)
        m_findBox->ShowStatus(text);
}

// checked is the state after the click. The terminal's option and the view are both set, so the
// stored choice and the scrolling agree.
void LogMenu::mnuFollow_Click(bool checked) {
    m_terminal.SetFollow(checked);
    m_view.setFollow(checked);
}

void LogMenu::mnuTimestamps_Click(bool checked) {
    m_terminal.SetTimestamps(checked);
}

void LogMenu::mnuTimeFormat_Click(TimeFormat format) {
    m_terminal.SetTimeFormat(format);
}

// Hex + Ascii lines up the characters of lines as wide as LineBytes.
void LogMenu::mnuShowAs_Click(int dataType) {
    m_terminal.Log().showAllAs(dataType, m_terminal.Settings().LineBytes);
}

} // namespace Tarvelink
