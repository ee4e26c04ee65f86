/*
 * Sets the log's font and selection rules, and passes each change of selection on as rowsSelected.
 */
#include "logview.h"

namespace Tarvelink {

namespace {

QFont LogFont() {
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFamilies(
        {QStringLiteral("Courier"), QStringLiteral("Courier New"), QStringLiteral("Monospace")});
    font.setPointSizeF(9.75);
    return font;
}

} // namespace

LogView::LogView(QWidget *parent) : UniformListView(parent) {
    setFont(LogFont());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
}

// Overriding this instead of connecting to the selection model keeps rowsSelected working when
// another model is set, as the view then gets a new selection model.
void LogView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    UniformListView::selectionChanged(selected, deselected);
    emit rowsSelected();
}

} // namespace Tarvelink
