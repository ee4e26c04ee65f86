/*
 * Shows a one-column model as rows of equal height, so that scrolling, hit testing and painting
 * are plain arithmetic on the top row and do not slow down with the number of rows. The vertical
 * scroll bar's value is the top row itself, while the horizontal one counts pixels. Row height and
 * widest text are cached: widenFor only lets the width grow, so code that needs it smaller must
 * zero both width fields and measure again. Inserted rows are measured at once, but the scroll
 * bars and viewport catch up through a single-shot timer.
 */
#include "uniformlistview.h"

#include "logmodel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace Tarvelink {

namespace {

// Room left and right of a row's text, as a list box leaves it.
constexpr int TextMargin = 4;
// How long new rows may wait to be shown: a frame or two.
constexpr int ShowIntervalMs = 25;

} // namespace

UniformListView::UniformListView(QWidget *parent) : QAbstractItemView(parent) {
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(ShowIntervalMs);
    connect(&m_showTimer, &QTimer::timeout, this, &UniformListView::showNewRows);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void UniformListView::setModel(QAbstractItemModel *model) {
    // Set before the base call, since QAbstractItemView::setModel calls reset, which already
    // measures rows through log().
    m_log = qobject_cast<const LogModel *>(model);
    m_rowHeight = 0;
    m_widestChars = 0;
    m_widestPixels = 0;
    QAbstractItemView::setModel(model);
    widenFor(0, rowCount() - 1);
    updateGeometries();
}

int UniformListView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

// Takes the height from the delegate's hint for row 0 and applies it to every row. With no rows
// the font height is returned but not cached, so the hint is asked for once a first row exists.
int UniformListView::rowHeight() const {
    if (m_rowHeight > 0)
        return m_rowHeight;
    const int fontHeight = qMax(1, fontMetrics().height());
    if (!model() || rowCount() == 0 || !itemDelegate())
        return fontHeight;
    QStyleOptionViewItem option;
    const_cast<UniformListView *>(this)->initViewItemOption(&option);
    const QSize hint = itemDelegate()->sizeHint(option, model()->index(0, 0, rootIndex()));
    m_rowHeight = qMax(hint.height(), fontHeight);
    return m_rowHeight;
}

// The comparison drops m_log whenever the base class holds another model, as during setModel or
// after the model was destroyed.
const LogModel *UniformListView::log() const {
    return m_log && static_cast<const QAbstractItemModel *>(m_log) == model() ? m_log : nullptr;
}

int UniformListView::fullRows() const {
    return qMax(1, viewport()->height() / rowHeight());
}

int UniformListView::topRow() const {
    return verticalScrollBar()->value();
}

int UniformListView::rowAt(int y) const {
    if (y < 0)
        return -1;
    const qint64 row = qint64(topRow()) + y / rowHeight();
    return row < rowCount() ? int(row) : -1;
}

// Unlike rowAt, points outside the rows give the closest row. Negative offsets round away from
// zero: at 16 pixels a row, y = -1 is one row above the top and y = -17 two. The list must not be
// empty, or the upper bound falls below 0.
int UniformListView::rowNearest(int y) const {
    const int height = rowHeight();
    const qint64 offset = y >= 0 ? y / height : -((qint64(-y) + height - 1) / height);
    return int(qBound<qint64>(0, qint64(topRow()) + offset, qint64(rowCount()) - 1));
}

QRect UniformListView::visualRect(const QModelIndex &index) const {
    if (!index.isValid() || index.parent() != rootIndex())
        return QRect();
    const qint64 y = qint64(index.row() - topRow()) * rowHeight();
    // Rows whose offset passes half the int range get an empty rectangle, which leaves room to add
    // heights without overflow; at 16 pixels a row that begins 67,108,864 rows below the top.
    if (y < std::numeric_limits<int>::min() / 2 || y > std::numeric_limits<int>::max() / 2)
        return QRect();
    const int width = qMax(viewport()->width(), m_widestPixels);
    return QRect(-horizontalOffset(), int(y), width, rowHeight());
}

void UniformListView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    if (!index.isValid())
        return;
    const int row = index.row();
    const int rows = fullRows();
    int top = topRow();
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - rows + 1;
        break;
    case PositionAtCenter:
        top = row - rows / 2;
        break;
    // With ten full rows from row 5, row 15 is just out of sight and moves the top to 6.
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + rows)
            top = row - rows + 1;
        break;
    }
    verticalScrollBar()->setValue(top);
}

QModelIndex UniformListView::indexAt(const QPoint &point) const {
    const int row = rowAt(point.y());
    return row < 0 ? QModelIndex() : model()->index(row, 0, rootIndex());
}

void UniformListView::reset() {
    m_anchorRow = -1;
    m_rowHeight = 0;
    m_widestChars = 0;
    m_widestPixels = 0;
    QAbstractItemView::reset();
    widenFor(0, rowCount() - 1);
    updateGeometries();
    viewport()->update();
}

QModelIndex UniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0)
        return QModelIndex();
    // Without a current row the count starts at -1, so MoveDown lands on row 0 and the upward
    // moves are bounded to it.
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    qint64 row = current;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = current - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = current + 1;
        break;
    case MovePageUp:
        row = qint64(current) - fullRows();
        break;
    case MovePageDown:
        row = qint64(current) + fullRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        return currentIndex();
    }
    return model()->index(int(qBound<qint64>(0, row, qint64(rows) - 1)), 0, rootIndex());
}

int UniformListView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int UniformListView::verticalOffset() const {
    return int(qMin<qint64>(qint64(topRow()) * rowHeight(), std::numeric_limits<int>::max()));
}

bool UniformListView::isIndexHidden(const QModelIndex &) const {
    return false;
}

void UniformListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = rowCount();
    if (rows == 0)
        return;
    // A selection extended from a row scrolled out of sight reaches it too.
    const QRect r = rect.normalized();
    const int first = rowNearest(r.top());
    const int last = rowNearest(r.bottom());
    const QItemSelection selection(model()->index(first, 0, rootIndex()),
                                   model()->index(last, 0, rootIndex()));
    selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection &selection) const {
    QRegion region;
    const int first = topRow();
    // One row more than the full ones, for the row cut off at the bottom edge. Clipping to these
    // rows keeps the cost independent of how many rows a range spans.
    const int last = first + fullRows();
    for (const QItemSelectionRange &range : selection) {
        const int top = qMax(range.top(), first);
        const int bottom = qMin(range.bottom(), last);
        if (top > bottom)
            continue;
        const QRect a = visualRect(model()->index(top, 0, rootIndex()));
        const QRect b = visualRect(model()->index(bottom, 0, rootIndex()));
        region += a.united(b);
    }
    return region;
}

void UniformListView::updateGeometries() {
    updateScrollBars();
    QAbstractItemView::updateGeometries();
}

void UniformListView::updateScrollBars() {
    const int rows = rowCount();
    const int visible = fullRows();
    QScrollBar *vertical = verticalScrollBar();
    // Asked before setRange moves the maximum: at value 90 of 90, ten more rows make the maximum
    // 100, and a later test would see a view that had left the end. A view scrolled up stays where
    // it is.
    const bool following = m_follow && vertical->value() >= vertical->maximum();
    vertical->setRange(0, qMax(0, rows - visible));
    if (following)
        vertical->setValue(vertical->maximum());
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(visible);
    horizontalScrollBar()->setRange(0, qMax(0, m_widestPixels - viewport()->width()));
    horizontalScrollBar()->setSingleStep(
        qMax(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

// The timer is started only when idle, so a steady stream of rows cannot keep putting the update
// off.
void UniformListView::rowsInserted(const QModelIndex &parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    widenFor(start, end);
    // Rows inserted above the top count too, because they shift what is shown; rows below the
    // partly visible last one need no repaint.
    if (start <= topRow() + fullRows())
        m_newRowsInSight = true;
    // While lines pour in, the scroll bars and the rows in sight are brought
    // up to date a few dozen times a second rather than at every block: each
    // repaint costs more than logging the block did.
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

void UniformListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                  const QList<int> &roles) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || topLeft.parent() != rootIndex())
        return;
    const int widest = m_widestPixels;
    // Every row changed (timestamps on or off): the widest may be narrower.
    if (topLeft.row() == 0 && bottomRight.row() == rowCount() - 1) {
        // Both go to zero, as a kept character count would bring the old width back in widenFor.
        m_widestChars = 0;
        m_widestPixels = 0;
    }
    widenFor(topLeft.row(), bottomRight.row());
    if (m_widestPixels != widest)
        updateScrollBars();
}

QItemSelectionModel::SelectionFlags UniformListView::selectionCommand(const QModelIndex &index,
                                                                      const QEvent *event) const {
    const QItemSelectionModel::SelectionFlags command =
        QAbstractItemView::selectionCommand(index, event);
    // A command that clears without Current begins a new selection, so its row becomes the anchor;
    // extending a selection carries Current and leaves the anchor alone.
    if (index.isValid() && command.testFlag(QItemSelectionModel::Clear) &&
        !command.testFlag(QItemSelectionModel::Current))
        m_anchorRow = index.row();
    return command;
}

// The row the selection began at, or the topmost selected row when that one is no longer selected
// or out of range; -1 with nothing selected.
int UniformListView::anchorRow() const {
    const QItemSelectionModel *selection = selectionModel();
    if (!selection)
        return -1;
    if (m_anchorRow >= 0 && m_anchorRow < rowCount() &&
        selection->isRowSelected(m_anchorRow, rootIndex()))
        return m_anchorRow;
    int first = -1;
    for (const QItemSelectionRange &range : selection->selection())
        if (first < 0 || range.top() < first)
            first = range.top();
    return first;
}

void UniformListView::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex index = model()->index(row, 0, rootIndex());
    setCurrentIndex(index);
    // Set outright, so that row is the anchor whatever selection command setCurrentIndex came to.
    m_anchorRow = row;
    scrollTo(index, PositionAtCenter);
}

// Scrolls nothing by itself: the flag is read at the next updateScrollBars, and only a view then
// at its end follows.
void UniformListView::setFollow(bool on) {
    m_follow = on;
}

void UniformListView::showNewRows() {
    updateScrollBars();
    if (m_newRowsInSight)
        viewport()->update();
    m_newRowsInSight = false;
}

void UniformListView::scrollContentsBy(int dx, int dy) {
    if (dx != 0 || dy != 0)
        viewport()->update();
}

void UniformListView::paintEvent(QPaintEvent *event) {
    if (!model())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int height = rowHeight();
    // Only rows touching the exposed rectangle are drawn: with 16-pixel rows, top row 100 and y
    // from 40 to 79, these are rows 102 to 104.
    const int first = topRow() + qMax(0, event->rect().top()) / height;
    const int last = qMin(rowCount() - 1, topRow() + event->rect().bottom() / height);
    const QModelIndex current = currentIndex();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        QStyleOptionViewItem rowOption = option;
        rowOption.rect = visualRect(index);
        if (selectionModel() && selectionModel()->isSelected(index))
            rowOption.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            rowOption.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, rowOption, index);
    }
}

void UniformListView::changeEvent(QEvent *event) {
    // A new font or style changes the row height and the text width.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The caches must be emptied before measuring, since widenFor would keep a width from a
        // larger old font.
        m_rowHeight = 0;
        m_widestChars = 0;
        m_widestPixels = 0;
        widenFor(0, rowCount() - 1);
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

// The text width of the widest row. A LogModel tells a row's length without
// decoding it, and in the fixed-pitch log one byte is one character cell;
// other models are measured row by row.
void UniformListView::widenFor(int start, int end) {
    if (!model() || end < start)
        return;
    const int cell = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int row = start; row <= end; ++row) {
        if (const LogModel *lines = log()) {
            // The cap of 1 << 20 characters keeps the product with the cell width within int; an
            // 8-pixel cell gives at most 8,388,608 pixels before the margins.
            m_widestChars =
                qMax(m_widestChars, int(qMin<qsizetype>(lines->displayLength(row), 1 << 20)));
        } else {
            const QString text = model()->index(row, 0, rootIndex()).data().toString();
            m_widestPixels =
                qMax(m_widestPixels, fontMetrics().horizontalAdvance(text) + 2 * TextMargin);
        }
    }
    // For a log the width is worked out once from the longest row: 80 characters of 8 pixels give
    // 640 + 8 = 648.
    if (log() && m_widestChars > 0)
        m_widestPixels = qMax(m_widestPixels, m_widestChars * cell + 2 * TextMargin);
}

} // namespace Tarvelink
