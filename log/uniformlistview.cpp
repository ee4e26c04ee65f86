#include "uniformlistview.h"

#include "controlbox.h"
#include "frameclock.h"
#include "logfilter.h"
#include "logmodel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>

#include <array>
#include <cmath>
#include <utility>

namespace Tarvelink {

namespace {

// Room left and right of a row's text, as a list box leaves it.
constexpr int TextMargin = 4;

// A scroll bar that repaints only when its look changes. The log's range
// grows with every line while the slider keeps its pixels most of the time,
// and painting the bar is the dearest part of a frame at line rate: the
// style fills its groove with a gradient, which Qt spreads over pool threads.
class QuietScrollBar : public QScrollBar {
public:
    explicit QuietScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

protected:
    void sliderChange(SliderChange change) override {
        const Look look = currentLook();
        if (change == SliderValueChange || look != m_look)
            QScrollBar::sliderChange(change);
        m_look = look;
    }

private:
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look currentLook() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        this),
                value() == minimum(), value() == maximum()};
    }
    Look m_look;
};

} // namespace

UniformListView::UniformListView(QWidget *parent) : QAbstractItemView(parent) {
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new QuietScrollBar(Qt::Horizontal));
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &UniformListView::showDamage);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    forgetLayout();
}

void UniformListView::setModel(QAbstractItemModel *model) {
    m_log = qobject_cast<const LogModel *>(model);
    m_filter = qobject_cast<const LogFilter *>(model);
    forgetLayout();
    QAbstractItemView::setModel(model);
    measureAfresh();
    updateGeometries();
}

// Row height and widest row measured again from the rows there are.
void UniformListView::measureAfresh() {
    m_rowHeight = 0;
    m_widestChars = 0;
    m_widestPixels = 0;
    m_unmeasuredRow = -1;
    widenFor(0, rowCount() - 1);
}

int UniformListView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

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

const LogModel *UniformListView::log() const {
    return m_log && static_cast<const QAbstractItemModel *>(m_log) == model() ? m_log : nullptr;
}

const LogFilter *UniformListView::filter() const {
    return m_filter && static_cast<const QAbstractItemModel *>(m_filter) == model() ? m_filter
                                                                                    : nullptr;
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

int UniformListView::rowNearest(int y) const {
    const int height = rowHeight();
    const qint64 offset = y >= 0 ? y / height : -((qint64(-y) + height - 1) / height);
    return int(qBound<qint64>(0, qint64(topRow()) + offset, qint64(rowCount()) - 1));
}

QRect UniformListView::visualRect(const QModelIndex &index) const {
    if (!index.isValid() || index.parent() != rootIndex())
        return QRect();
    const qint64 y = qint64(index.row() - topRow()) * rowHeight();
    if (y < std::numeric_limits<int>::min() / 2 || y > std::numeric_limits<int>::max() / 2)
        return QRect();
    widenForAppended();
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
    m_rows.clear();
    QAbstractItemView::reset();
    // A log's rows are each one line of the font, so a clear keeps their
    // height; it clears hundreds of times a second with AutoClear.
    const int height = log() || filter() ? m_rowHeight : 0;
    measureAfresh();
    m_rowHeight = height;
    // The layout Qt would run later is run now: a renewal shown at a frame
    // must not come again from Qt's timer as a second whole repaint.
    executeDelayedItemsLayout();
    damageRenewed();
}

// Qt lays the items out again after a reset or a new root; here the scroll
// bars and the picture follow at the next frame, so a log that clears itself
// hundreds of times a second neither hides and shows its scroll bar nor
// repaints at each clear.
void UniformListView::doItemsLayout() {
    damageRenewed();
}

QModelIndex UniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0)
        return QModelIndex();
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

// A click on the empty area below the last row, or a Ctrl+click on a
// selected row, leaves the selection as it is, as a list box does.
QItemSelectionModel::SelectionFlags UniformListView::selectionCommand(const QModelIndex &index,
                                                                      const QEvent *event) const {
    if (event &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonDblClick)) {
        if (!index.isValid())
            return QItemSelectionModel::NoUpdate;
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if ((mouse->modifiers() & Qt::ControlModifier) && selectionModel() &&
            selectionModel()->isSelected(index))
            return QItemSelectionModel::NoUpdate;
    }
    const QItemSelectionModel::SelectionFlags command =
        QAbstractItemView::selectionCommand(index, event);
    if (index.isValid() && command.testFlag(QItemSelectionModel::Clear) &&
        !command.testFlag(QItemSelectionModel::Current))
        m_anchorRow = index.row();
    return command;
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection &selection) const {
    QRegion region;
    const int first = topRow();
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
    const bool following = m_follow && vertical->value() >= vertical->maximum();
    vertical->setRange(0, qMax(0, rows - visible));
    if (following)
        vertical->setValue(vertical->maximum());
    vertical->setSingleStep(1);
    vertical->setPageStep(visible);
    widenForAppended();
    horizontalScrollBar()->setRange(0, qMax(0, m_widestPixels - viewport()->width()));
    horizontalScrollBar()->setSingleStep(qMax(1, int(m_cellWidth)));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void UniformListView::rowsInserted(const QModelIndex &parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    // Rows inserted before the last one move the rows below them.
    const bool appended = end == rowCount() - 1;
    if (appended && m_unmeasuredRow < 0)
        m_unmeasuredRow = start;
    if (!appended) {
        // The rows waiting to be measured moved down with the rest.
        widenFor(m_unmeasuredRow < 0 ? start : qMin(start, m_unmeasuredRow), rowCount() - 1);
        m_unmeasuredRow = -1;
        m_rows.clear();
        damageRows(start, rowCount() - 1);
        return;
    }
    // While lines pour in, the scroll bars and the new rows in sight are
    // brought up to date once a frame rather than at every block: each
    // repaint costs more than logging the block did.
    damageRows(start, end);
}

void UniformListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    if (parent != rootIndex())
        return;
    widenForAppended();
    const int removed = end - start + 1;
    if (m_anchorRow > end)
        m_anchorRow -= removed;
    else if (m_anchorRow >= start)
        m_anchorRow = -1;
    // The lines in sight stay in sight when older ones go, unless the view
    // follows the end.
    QScrollBar *vertical = verticalScrollBar();
    const bool following = m_follow && vertical->value() >= vertical->maximum();
    if (!following && topRow() > end)
        vertical->setValue(topRow() - removed);
    m_rows.clear();
    damageRows(start, rowCount() - 1);
}

void UniformListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                  const QList<int> &roles) {
    if (topLeft.isValid() && bottomRight.isValid() && topLeft.parent() == rootIndex()) {
        const int first = topLeft.row();
        const int last = bottomRight.row();
        if (last - first + 1 > m_rows.size())
            m_rows.removeIf(
                [first, last](const auto &row) { return row.key() >= first && row.key() <= last; });
        else
            for (int row = first; row <= last; ++row)
                m_rows.remove(row);
    } else {
        m_rows.clear();
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || topLeft.parent() != rootIndex())
        return;
    widenForAppended();
    const int widest = m_widestPixels;
    // Every row changed (timestamps on or off): the widest may be narrower.
    if (topLeft.row() == 0 && bottomRight.row() == rowCount() - 1) {
        m_widestChars = 0;
        m_widestPixels = 0;
    }
    widenFor(topLeft.row(), bottomRight.row());
    if (m_widestPixels != widest)
        updateScrollBars();
}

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
    m_anchorRow = row;
    scrollTo(index, PositionAtCenter);
}

void UniformListView::setFollow(bool on) {
    m_follow = on;
}

void UniformListView::damageRows(int first, int last) {
    first = qMax(first, topRow());
    last = qMin(last, topRow() + fullRows());
    // The scroll bars follow the row count even when no new row is in sight,
    // at every CountFrames frames.
    if (first > last) {
        if (!m_frameTimer.isActive())
            m_frameTimer.start(MsToNextCount());
        return;
    }
    const int height = rowHeight();
    damage(QRect(0, (first - topRow()) * height, viewport()->width(), (last - first + 1) * height));
}

// A log that clears or resets itself at every frame, as a flood with
// AutoClear does, is shown at every other one: no one reads sixty pages a
// second, and every page shown is sent to the display whole.
void UniformListView::damage(const QRect &rect) {
    m_damage += rect;
    const bool flood = m_shownRenewed.isValid() && !m_shownRenewed.hasExpired(2 * FrameMs);
    const int due = MsToNextFrame() + (flood ? FrameMs : 0);
    // A scroll bar's later frame does not hold back rows in sight.
    if (!m_frameTimer.isActive() || m_frameTimer.remainingTime() > due)
        m_frameTimer.start(due);
}

void UniformListView::damageRenewed() {
    m_renewed = true;
    damage(viewport()->rect());
}

void UniformListView::showDamage() {
    updateScrollBars();
    if (std::exchange(m_renewed, false))
        m_shownRenewed.start();
    else
        m_shownRenewed.invalidate();
    if (!m_damage.isEmpty())
        viewport()->update(m_damage);
    m_damage = QRegion();
}

// Scrolling repaints at the frame too, so a view that follows new lines
// paints once a frame however many blocks arrive.
void UniformListView::scrollContentsBy(int dx, int dy) {
    if (dx != 0 || dy != 0)
        damage(viewport()->rect());
}

void UniformListView::paintEvent(QPaintEvent *event) {
    ++m_paintCount;
    if (!model())
        return;
    QPainter painter(viewport());
    const int height = rowHeight();
    const int first = topRow() + qMax(0, event->rect().top()) / height;
    const int last = qMin(rowCount() - 1, topRow() + event->rect().bottom() / height);
    if (m_rows.size() > 4 * (fullRows() + 2))
        m_rows.clear();
    const QModelIndex current = currentIndex();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QRect rect = visualRect(index);
        const bool selected = selectionModel() && selectionModel()->isSelected(index);
        if (selected)
            painter.fillRect(rect, palette().brush(QPalette::Highlight));
        drawRow(painter, laidOut(row), rect.topLeft(), selected);
        if (index == current && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect;
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.backgroundColor =
                palette().color(selected ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

void UniformListView::forgetLayout() {
    m_rows.clear();
    m_symbols.clear();
    m_rawFont = QRawFont::fromFont(font());
    // The cell is what the laid-out glyphs advance by, fractions included:
    // a width rounded to whole pixels misses the text's end by a pixel for
    // every few characters of a long line.
    m_cellWidth = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'));
    quint32 zero = 0;
    int glyphs = 1;
    const QChar digit(QLatin1Char('0'));
    if (m_rawFont.isValid() && m_rawFont.glyphIndexesForChars(&digit, 1, &zero, &glyphs) &&
        glyphs == 1 && zero != 0) {
        QPointF advance;
        m_rawFont.advancesForGlyphIndexes(&zero, &advance, 1);
        m_cellWidth = advance.x();
    }
}

const UniformListView::LaidOutRow &UniformListView::laidOut(int row) {
    auto it = m_rows.find(row);
    if (it == m_rows.end()) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        LaidOutRow laid = layOut(index.data().toString());
        laid.color = index.data(Qt::ForegroundRole).value<QColor>();
        it = m_rows.insert(row, std::move(laid));
    }
    return *it;
}

// Glyphs come straight from the font's character map: a row of the log is
// plain single-width text, so no shaping pass is needed to place it.
UniformListView::LaidOutRow UniformListView::layOut(const QString &text) const {
    LaidOutRow laid;
    const qsizetype length = text.size();
    std::vector<quint32> glyphs(size_t(length) + 1);
    int count = int(length);
    if (!m_rawFont.isValid() ||
        !m_rawFont.glyphIndexesForChars(text.constData(), int(length), glyphs.data(), &count))
        count = 0;
    std::vector<QPointF> advances(size_t(qMax(count, 1)));
    if (count == length && count > 0)
        m_rawFont.advancesForGlyphIndexes(glyphs.data(), advances.data(), count);
    QList<quint32> runGlyphs;
    QList<QPointF> positions;
    runGlyphs.reserve(length);
    positions.reserve(length);
    const QFontMetricsF metrics(font());
    const qreal ascent = metrics.ascent();
    qreal x = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (const int code = BoxedCode(c); code >= 0) {
            laid.symbols.emplace_back(x, char16_t(code));
            x += m_cellWidth;
        } else if (count == length && glyphs[size_t(i)] != 0) {
            runGlyphs.append(glyphs[size_t(i)]);
            positions.append(QPointF(x, ascent));
            x += advances[size_t(i)].x();
        } else {
            laid.others.emplace_back(x, c);
            x += metrics.horizontalAdvance(c);
        }
    }
    if (!runGlyphs.isEmpty()) {
        laid.glyphs.setRawFont(m_rawFont);
        laid.glyphs.setGlyphIndexes(runGlyphs);
        laid.glyphs.setPositions(positions);
    }
    return laid;
}

// The text stands centred in the row's height, TextMargin from its left.
void UniformListView::drawRow(QPainter &painter, const LaidOutRow &row, QPoint topLeft,
                              bool selected) {
    const QColor color = selected              ? palette().color(QPalette::HighlightedText)
                         : row.color.isValid() ? row.color
                                               : palette().color(QPalette::Text);
    painter.setPen(color);
    const QFontMetricsF metrics(font());
    const qreal left = topLeft.x() + TextMargin;
    const qreal textTop = topLeft.y() + (rowHeight() - metrics.height()) / 2;
    if (!row.glyphs.glyphIndexes().isEmpty())
        painter.drawGlyphRun(QPointF(left, textTop), row.glyphs);
    for (const auto &[x, code] : row.symbols)
        painter.drawPixmap(QPointF(std::floor(left + x), topLeft.y()), symbol(code, color));
    if (!row.others.empty()) {
        painter.setFont(font());
        for (const auto &[x, c] : row.others)
            painter.drawText(QPointF(left + x, textTop + metrics.ascent()), QString(c));
    }
}

// A control code as a box one cell wide and one row high holding its two hex
// digits one above the other, the way fonts mark a code they have no picture
// for; drawn once per code and colour at the screen's pixel density.
const QPixmap &UniformListView::symbol(char16_t code, const QColor &color) {
    const quint64 key = (quint64(color.rgba()) << 8) | code;
    auto it = m_symbols.find(key);
    if (it != m_symbols.end())
        return *it;
    const qreal ratio = devicePixelRatioF();
    const int scale = qMax(1, qRound(ratio));
    const int width = qMax(7, int(m_cellWidth));
    const int height = rowHeight();
    QPixmap pixmap(width * scale, height * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    for (const QPoint &dot : ControlBoxDots(code, width, height))
        p.fillRect(dot.x(), dot.y(), 1, 1, color);
    p.end();
    return *m_symbols.insert(key, pixmap);
}

void UniformListView::changeEvent(QEvent *event) {
    // A new font or style changes the row height and the text width.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetLayout();
        measureAfresh();
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

void UniformListView::widenForAppended() const {
    if (m_unmeasuredRow < 0)
        return;
    const int first = std::exchange(m_unmeasuredRow, -1);
    widenFor(first, rowCount() - 1);
}

// The text width of the widest row. A LogModel tells a row's length without
// decoding it (a LogFilter through its log), and in the fixed-pitch log one
// byte is one character cell; other models are measured row by row.
void UniformListView::widenFor(int start, int end) const {
    if (!model() || end < start)
        return;
    for (int row = start; row <= end; ++row) {
        if (const LogModel *lines = log()) {
            m_widestChars =
                qMax(m_widestChars, int(qMin<qsizetype>(lines->displayLength(row), 1 << 20)));
        } else if (const LogFilter *shown = filter()) {
            m_widestChars =
                qMax(m_widestChars,
                     int(qMin<qsizetype>(shown->log().displayLength(shown->logRow(row)), 1 << 20)));
        } else {
            const QString text = model()->index(row, 0, rootIndex()).data().toString();
            m_widestPixels =
                qMax(m_widestPixels, fontMetrics().horizontalAdvance(text) + 2 * TextMargin);
        }
    }
    if ((log() || filter()) && m_widestChars > 0)
        m_widestPixels = qMax(m_widestPixels, ContentWidth(m_widestChars, m_cellWidth, TextMargin));
}

} // namespace Tarvelink
