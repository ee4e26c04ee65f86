#pragma once

#include <QAbstractItemView>
#include <QColor>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QHash>
#include <QPixmap>
#include <QRawFont>
#include <QTimer>
#include <vector>

namespace Tarvelink {

class LogFilter;
class LogModel;

// A list view for millions of rows of one height, such as the traffic log.
// QListView lays out every row again after each insertion, so a log that
// grows at every event pass costs more the longer it gets; here a row's place
// is its index times the row height, and appending only extends the scroll
// range and repaints when the new rows are in sight. Single column, top to
// bottom; the vertical scroll bar moves by whole rows. Appending neither
// selects nor scrolls.
//
// However fast rows arrive or the model is reset, the view paints at most
// once a frame, and then only the rows that changed. A row's text is laid
// out once (glyphs looked up in the font, no shaping) and kept while the row
// stays in sight; control codes and the five bytes Windows-1252 leaves
// undefined are drawn by the view itself as a small box with the code's two
// hex digits (ControlBoxDots), since few fonts cover them.
class UniformListView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit UniformListView(QWidget *parent = nullptr);

    // Row places never depend on the rows' contents.
    bool uniformItemSizes() const { return true; }

    void setModel(QAbstractItemModel *model) override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void reset() override;
    // Typing into the view jumps nowhere: the item view's own search would
    // read every row at each key, seconds on a long log; Find searches in
    // slices instead.
    void keyboardSearch(const QString &) override {}

    // The row that a plain click or a plain move selected last, while it is
    // selected: a Shift+click or Shift+arrow extends from it and leaves it
    // so. Otherwise the first selected row, or -1.
    int anchorRow() const;
    // Selects one row as a click would and brings it to the middle.
    void selectRow(int row);

    // When on and the last row is in sight, new rows keep the view at the
    // end; a view scrolled up stays until it is at the end again.
    bool follow() const { return m_follow; }
    void setFollow(bool on);

    void doItemsLayout() override;

    // Paints that ran, for the benchmarks.
    int paintCount() const { return m_paintCount; }

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A row's text laid out from its left margin: glyphs of the font at
    // their pen positions, control pictures and characters the font lacks
    // at theirs.
    struct LaidOutRow {
        QGlyphRun glyphs;
        std::vector<std::pair<qreal, char16_t>> symbols;
        std::vector<std::pair<qreal, QChar>> others;
        // The model's foreground colour for the row; invalid for the text's.
        QColor color;
    };

    int rowCount() const;
    int rowHeight() const;
    // Rows that fit the viewport whole (at least 1).
    int fullRows() const;
    int topRow() const;
    int rowAt(int y) const;
    // The row at y, above or below the viewport too, within the rows.
    int rowNearest(int y) const;
    void widenFor(int start, int end) const;
    // Measures the rows appended since the last measure.
    void widenForAppended() const;
    void measureAfresh();
    void updateScrollBars();
    // Marks part of the viewport for the next frame.
    void damage(const QRect &rect);
    void damageRenewed();
    void damageRows(int first, int last);
    void showDamage();
    void forgetLayout();
    const LaidOutRow &laidOut(int row);
    LaidOutRow layOut(const QString &text) const;
    void drawRow(QPainter &painter, const LaidOutRow &row, QPoint topLeft, bool selected);
    const QPixmap &symbol(char16_t picture, const QColor &color);
    // The model as a LogModel, while it is one.
    const LogModel *log() const;

    // The model as a LogFilter, while it is one.
    const LogFilter *filter() const;

    const LogModel *m_log = nullptr;
    const LogFilter *m_filter = nullptr;
    mutable int m_rowHeight = 0;
    QTimer m_frameTimer;
    QRegion m_damage;
    // Since the last frame that showed a renewed log; invalid when the last
    // frame showed something else.
    QElapsedTimer m_shownRenewed;
    bool m_renewed = false; // the damage to show holds a renewal
    // Appended rows are measured when the width is needed, at the latest at
    // the next frame: a log that clears itself never measures most of them.
    mutable int m_widestChars = 0;
    mutable int m_widestPixels = 0;
    mutable int m_unmeasuredRow = -1;
    mutable int m_anchorRow = -1;
    bool m_follow = false;
    int m_paintCount = 0;
    QRawFont m_rawFont;
    qreal m_cellWidth = 0;
    QHash<int, LaidOutRow> m_rows;
    QHash<quint64, QPixmap> m_symbols;
};

} // namespace Tarvelink
