/*
 * Builds a form with two line edits filled from the macro and gives their text back as a Macro.
 * Result reads the edits whichever button closed the dialog, so a caller checks for acceptance
 * first, and calls it while the dialog still exists.
 */
#include "macrodialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace Tarvelink {

MacroDialog::MacroDialog(const Macro &macro, const QString &key, QWidget *parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Macro %1").arg(key));
    auto *form = new QFormLayout(this);
    txtName = new QLineEdit(macro.name, this);
    txtText = new QLineEdit(macro.text, this);
    txtText->setMinimumWidth(260);
    form->addRow(QStringLiteral("Name:"), txtName);
    form->addRow(QStringLiteral("Text:"), txtText);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

Macro MacroDialog::Result() const {
    return {txtName->text(), txtText->text()};
}

} // namespace Tarvelink
