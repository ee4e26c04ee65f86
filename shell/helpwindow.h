#pragma once

#include <QWidget>

class QPushButton;
class QTextBrowser;
class QUrl;

namespace Tarvelink {

class Dialogs;

// The program's own help viewer over the compiled-in pages, opened on the
// contents page: links between pages, Back, Forward and Contents. A link
// that leads out of the pages goes to the desktop's browser, its failure
// ignored. It never keeps the program running once the main window closes.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows the window in front, restored if it was minimised.
    void BringToFront();

    QPushButton *cmdBack = nullptr;
    QPushButton *cmdForward = nullptr;
    QPushButton *cmdContents = nullptr;
    QTextBrowser *txtPage = nullptr;

private:
    void txtPage_AnchorClicked(const QUrl &url);

    Dialogs &m_dialogs;
};

} // namespace Tarvelink
