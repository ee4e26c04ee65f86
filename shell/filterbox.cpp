/*
 * Builds a small tool window that does no filtering itself: it passes each edit on as a signal,
 * and its status label shows whatever text it is given.
 */
#include "filterbox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace Tarvelink {

FilterBox::FilterBox(QWidget *parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Filter"));
    txtFilter = new QLineEdit(this);
    txtFilter->setMinimumWidth(220);
    lblStatus = new QLabel(this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Show lines with:"), this), 0, 0);
    grid->addWidget(txtFilter, 0, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("Text, or /a regular expression/; Escape shows all"), this), 1,
        1);
    grid->addWidget(lblStatus, 2, 0, 1, 2);
    // Signal to signal, so text set from code is announced too, but only if it differs.
    connect(txtFilter, &QLineEdit::textChanged, this, &FilterBox::PatternChanged);
}

QString FilterBox::Pattern() const {
    return txtFilter->text();
}

void FilterBox::ShowStatus(const QString &text) {
    lblStatus->setText(text);
}

} // namespace Tarvelink
