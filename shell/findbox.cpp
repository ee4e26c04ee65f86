/*
 * Builds a tool window that only collects a search request. Either button emits one signal
 * carrying the direction; the receiver can then read the text and the byte mode through the
 * getters and write a result into the status label.
 */
#include "findbox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Tarvelink {

FindBox::FindBox(QWidget *parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Find"));
    txtFind = new QLineEdit(this);
    chkBytes = new QCheckBox(QStringLiteral("&Hex bytes (01 03), whatever the lines show"), this);
    cmdFindNext = new QPushButton(QStringLiteral("Find Next"), this);
    cmdFindPrevious = new QPushButton(QStringLiteral("Find Previous"), this);
    lblStatus = new QLabel(this);
    cmdFindNext->setDefault(true);
    cmdFindNext->setAutoDefault(true);
    // Dialog buttons are auto-default unless told otherwise; with this off, Enter still presses
    // Find Next while Find Previous has the focus.
    cmdFindPrevious->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
    grid->addWidget(txtFind, 0, 1, 1, 2);
    grid->addWidget(chkBytes, 1, 1, 1, 2);
    grid->addWidget(lblStatus, 2, 0, 1, 1);
    grid->addWidget(cmdFindPrevious, 2, 1);
    grid->addWidget(cmdFindNext, 2, 2);
    grid->setColumnStretch(0, 1);
    txtFind->setMinimumWidth(220);

    // The lambda drops the checked state that clicked() carries, which would otherwise arrive as
    // the direction.
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { emit FindRequested(true); });
    connect(cmdFindPrevious, &QPushButton::clicked, this, [this] { emit FindRequested(false); });
}

QString FindBox::Needle() const {
    return txtFind->text();
}

bool FindBox::ByBytes() const {
    return chkBytes->isChecked();
}

void FindBox::ShowStatus(const QString &text) {
    lblStatus->setText(text);
}

} // namespace Tarvelink
