/*
 * Edits a fixed number of rules, each a pattern and a colour, on a copy of the set it was given. A
 * colour goes into m_highlights as soon as it is picked, while patterns stay in their text fields
 * until Result() reads them and lays them over that copy. OK accepts only when each pattern
 * compiles; Cancel rejects, and the caller's own set is untouched either way.
 */
#include "highlightdialog.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace Tarvelink {

namespace {

QPixmap Swatch(WinColor color) {
    QPixmap pixmap(24, 12);
    pixmap.fill(ResolveColor(color));
    return pixmap;
}

// Passes on red, green and blue; any alpha is dropped.
WinColor ToWinColor(const QColor &color) {
    return RGBColor(color.red(), color.green(), color.blue());
}

} // namespace

HighlightDialog::HighlightDialog(const HighlightSet &highlights, QWidget *parent)
    : QDialog(parent), m_highlights(highlights) {
    setWindowTitle(QStringLiteral("Highlight"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(
        new QLabel(QStringLiteral("Lines holding a text, or /a regular expression/, in a colour:"),
                   this),
        0, 0, 1, 3);
    for (int i = 0; i < HighlightCount; ++i) {
        // The heading takes grid row 0 and users count from 1, so rule i is labelled i + 1 and
        // sits in row i + 1.
        grid->addWidget(new QLabel(QString::number(i + 1), this), i + 1, 0);
        txtPattern[size_t(i)] = new QLineEdit(highlights[size_t(i)].pattern, this);
        txtPattern[size_t(i)]->setMinimumWidth(240);
        grid->addWidget(txtPattern[size_t(i)], i + 1, 1);
        cmdColor[size_t(i)] = new QPushButton(QStringLiteral("Colour..."), this);
        // Push buttons in a QDialog are auto-default, so a focused colour button would otherwise
        // take Enter away from OK.
        cmdColor[size_t(i)]->setAutoDefault(false);
        cmdColor[size_t(i)]->setIcon(Swatch(highlights[size_t(i)].color));
        grid->addWidget(cmdColor[size_t(i)], i + 1, 2);
        // The index is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        connect(cmdColor[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdColor_Click(i); });
    }
    lblError = new QLabel(this);
    grid->addWidget(lblError, HighlightCount + 1, 0, 1, 3);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, HighlightCount + 2, 0, 1, 3);
    connect(cmdOK, &QPushButton::clicked, this, &HighlightDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

HighlightSet HighlightDialog::Result() const {
    HighlightSet result = m_highlights;
    for (int i = 0; i < HighlightCount; ++i)
        result[size_t(i)].pattern = txtPattern[size_t(i)]->text();
    return result;
}

void HighlightDialog::SetColor(int index, WinColor color) {
    m_highlights[size_t(index)].color = color;
    cmdColor[size_t(index)]->setIcon(Swatch(color));
}

void HighlightDialog::cmdColor_Click(int index) {
    const QColor chosen =
        QColorDialog::getColor(ResolveColor(m_highlights[size_t(index)].color), this);
    // A cancelled colour picker returns an invalid colour, and the rule keeps the one it had.
    if (chosen.isValid())
        SetColor(index, ToWinColor(chosen));
}

void HighlightDialog::cmdOK_Click() {
    for (int i = 0; i < HighlightCount; ++i) {
        // The matcher is built just for its error text. The first bad pattern ends the check, so
        // one error is shown at a time: for i = 2 the message starts with "Rule 3:" and the focus
        // moves to that field.
        const LineMatcher matcher = LineMatcher::Pattern(txtPattern[size_t(i)]->text());
        if (!matcher.error().isEmpty()) {
            lblError->setText(QStringLiteral("Rule %1: %2").arg(i + 1).arg(matcher.error()));
            txtPattern[size_t(i)]->setFocus();
            return;
        }
    }
    accept();
}

} // namespace Tarvelink
