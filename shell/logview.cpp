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

LogView::LogView(QWidget *parent) : QListView(parent) {
    setUniformItemSizes(true);
    setFont(LogFont());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// QListView drops its layout on every insertion and lays out again from a
// zero timer; while lines arrive at every event pass (a file echoed by the
// device) the paint would always come first and show an empty log.
void LogView::paintEvent(QPaintEvent *event) {
    executeDelayedItemsLayout();
    QListView::paintEvent(event);
}

} // namespace Tarvelink
