#pragma once

#include "terminal/macros.h"

#include <QDialog>

class QLineEdit;

namespace Tarvelink {

// Edits one macro button: its caption and the line it sends. Accepted, it
// hands back what was typed as a Macro.
class MacroDialog : public QDialog {
    Q_OBJECT
public:
    MacroDialog(const Macro &macro, const QString &key, QWidget *parent = nullptr);

    Macro Result() const;

    QLineEdit *txtName = nullptr;
    QLineEdit *txtText = nullptr;
};

} // namespace Tarvelink
