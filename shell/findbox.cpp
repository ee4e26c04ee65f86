#include "findbox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Tarvelink {

FindBox::FindBox(QWidget *parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Find"));
    txtFind = new QLineEdit(this);
    cmdFindNext = new QPushButton(QStringLiteral("Find Next"), this);
    cmdFindPrevious = new QPushButton(QStringLiteral("Find Previous"), this);
    lblStatus = new QLabel(this);
    cmdFindNext->setDefault(true);
    cmdFindNext->setAutoDefault(true);
    cmdFindPrevious->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
    grid->addWidget(txtFind, 0, 1, 1, 2);
    grid->addWidget(lblStatus, 1, 0, 1, 1);
    grid->addWidget(cmdFindPrevious, 1, 1);
    grid->addWidget(cmdFindNext, 1, 2);
    grid->setColumnStretch(0, 1);
    txtFind->setMinimumWidth(220);

    connect(cmdFindNext, &QPushButton::clicked, this, [this] { emit FindRequested(true); });
    connect(cmdFindPrevious, &QPushButton::clicked, this, [this] { emit FindRequested(false); });
}

QString FindBox::Needle() const {
    return txtFind->text();
}

void FindBox::ShowStatus(const QString &text) {
    lblStatus->setText(text);
}

} // namespace Tarvelink
