/*
 * Shows pages in a text browser under a row of buttons and decides where a clicked link goes. The
 * buttons drive the browser's own history slots, and the browser's signals enable Back and Forward
 * in return. Clicked links come to txtPage_AnchorClicked, which loads those with the help's own
 * scheme and hands the others to Dialogs.
 */
#include "helpwindow.h"

#include "helppages.h"
#include "platform/gui/dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Tarvelink {

HelpWindow::HelpWindow(Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Tarvelink Help"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(640, 520);

    cmdBack = new QPushButton(QStringLiteral("Back"), this);
    cmdBack->setShortcut(QKeySequence::Back);
    cmdForward = new QPushButton(QStringLiteral("Forward"), this);
    cmdForward->setShortcut(QKeySequence::Forward);
    cmdContents = new QPushButton(QStringLiteral("Contents"), this);
    txtPage = new QTextBrowser(this);
    // Links are followed here, so that one leading out of the pages goes to
    // the browser instead of being read as a page.
    txtPage->setOpenLinks(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdForward);
    buttons->addWidget(cmdContents);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(txtPage);

    // There is no history yet; from here on the browser's signals set both buttons.
    cmdBack->setEnabled(false);
    cmdForward->setEnabled(false);
    connect(txtPage, &QTextBrowser::backwardAvailable, cmdBack, &QPushButton::setEnabled);
    connect(txtPage, &QTextBrowser::forwardAvailable, cmdForward, &QPushButton::setEnabled);
    connect(cmdBack, &QPushButton::clicked, txtPage, &QTextBrowser::backward);
    connect(cmdForward, &QPushButton::clicked, txtPage, &QTextBrowser::forward);
    connect(cmdContents, &QPushButton::clicked, txtPage, &QTextBrowser::home);
    connect(txtPage, &QTextBrowser::anchorClicked, this, &HelpWindow::txtPage_AnchorClicked);

    // The first page set is also the one that home() goes back to, so Contents depends on this
    // call.
    txtPage->setSource(HelpContentsUrl());
}

void HelpWindow::BringToFront() {
    // Clears just the minimised bit, so a window that was maximised comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void HelpWindow::txtPage_AnchorClicked(const QUrl &url) {
    // On qrc:/help/index.html a link to "a.html" resolves to qrc:/help/a.html and is loaded here;
    // an https link keeps its own scheme and goes out.
    const QUrl target = txtPage->source().resolved(url);
    if (target.scheme() == HelpContentsUrl().scheme())
        txtPage->setSource(target);
    else
        m_dialogs.OpenUrl(target);
}

} // namespace Tarvelink
