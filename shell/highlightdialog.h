#pragma once

#include "terminal/highlightsettings.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Tarvelink {

// Edits the log's highlight rules: for each, the text or /regular
// expression/ a line is tested for and the colour it is drawn in. Accepted,
// it hands back what was set; a malformed expression is named beside it and
// keeps the dialog open.
class HighlightDialog : public QDialog {
    Q_OBJECT
public:
    explicit HighlightDialog(const HighlightSet &highlights, QWidget *parent = nullptr);

    HighlightSet Result() const;
    void SetColor(int index, WinColor color);

    std::array<QLineEdit *, HighlightCount> txtPattern{};
    std::array<QPushButton *, HighlightCount> cmdColor{};
    QLabel *lblError = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void cmdColor_Click(int index);
    void cmdOK_Click();

    HighlightSet m_highlights;
};

} // namespace Tarvelink
