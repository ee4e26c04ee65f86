#pragma once

#include <QDialog>
#include <QIcon>
#include <array>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace Tarvelink {

class Dialogs;

// The about box: who makes the program and where to find them. Built afresh
// for each showing; OK or Enter closes it, the web address opens the maker's
// site and leaves the box open.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(Dialogs &dialogs, const QIcon &icon, QWidget *parent = nullptr);

    void cmdOK_Click();
    void lblHomePage_Click();

    QGroupBox *fraTitle = nullptr;
    QLabel *imgIcon = nullptr;
    // Indices 0 to 4 and 9 are used, as the labels were numbered at design.
    std::array<QLabel *, 10> lblTitle{};
    QLabel *lblHomePage = nullptr;
    QPushButton *cmdOK = nullptr;

protected:
    // OK and Enter are the only ways to close it; Escape is not one.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *AddLabel(QWidget *parent, const QString &text, QRect place, double pointSize);

    Dialogs &m_dialogs;
};

} // namespace Tarvelink
