/*
 * Drives the help window as a user does, with F1 in the main window and clicks on links and
 * buttons, and checks which page is shown. The helpers at the top find links in the loaded
 * document and click them at their place on screen. Most tests go through HelpRig, which holds a
 * loaded main window; two build a HelpWindow directly on recording dialogs. Those dialogs note the
 * URLs passed on to a browser, so an empty list proves that a test stayed within the pages.
 */
#include "formrig.h"
#include "shell/helppages.h"
#include "shell/helpwindow.h"
#include "shell/logmenu.h"
#include "shell/toolswindow.h"
#include "terminal/terminaloptions.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QtTest>

using namespace Tarvelink;

namespace {

// Clicks the first link to href on the page, where the user would.
bool ClickLink(QTextBrowser *browser, const QString &href) {
    // Qt keeps a link as a property of the text, so this walks the blocks and their fragments
    // until one carries exactly this href. When none does, nothing is clicked and the result is
    // false, which the callers turn into a failure.
    const QTextDocument *document = browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            // The middle of the fragment is turned into viewport coordinates at the current scroll
            // position; nothing is scrolled first. The click goes to the viewport because that
            // child widget takes a scroll area's mouse events.
            const QPoint at = browser->cursorRect(cursor).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
            return true;
        }
    }
    return false;
}

QString PageName(const HelpWindow *help) {
    return help->txtPage->source().fileName();
}

// Every link target on the page the browser shows, as written.
QStringList LinkTargets(const QTextBrowser *browser) {
    // Targets come in the order of their first appearance and without duplicates, so a link split
    // over several fragments is listed once.
    QStringList targets;
    const QTextDocument *document = browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (!href.isEmpty() && !targets.contains(href))
                targets << href;
        }
    }
    return targets;
}

int HelpWindowCount() {
    int count = 0;
    // Only visible windows count, so one that is closed but not yet deleted is left out. The
    // comparison adds 0 or 1.
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<HelpWindow *>(widget) != nullptr && widget->isVisible();
    return count;
}

// A main window that is loaded and shown, with help not yet opened. The result of Form_Load is
// kept in a field because a QVERIFY in a constructor would leave only the constructor, not the
// test.
struct HelpRig : FormRig {
    HelpRig() {
        loaded = form->Form_Load();
        form->show();
    }
    void pressF1() { QTest::keyClick(form.get(), Qt::Key_F1); }
    bool loaded = false;
};

} // namespace

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void f1ShowsTheContentsPage();
    void linksBackAndForward();
    void everyPageIsReachedAndEveryLinkLeadsToAPage();
    void logMenuAndToolsWindowAreDescribed();
    void secondF1RaisesTheSameWindow();
    void linkOutOfThePagesGoesToTheBrowser();
    void closedWindowOpensAfreshOnTheContents();
    void openHelpDoesNotKeepTheProgramRunning();
};

void TestHelp::f1ShowsTheContentsPage() {
    HelpRig rig;
    QVERIFY(rig.loaded);
    // The help window is made by the first F1; until then the form returns null for it.
    QVERIFY(!rig.form->helpWindow());
    rig.pressF1();
    HelpWindow *help = rig.form->helpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(help->isWindow());
    QCOMPARE(help->windowTitle(), QStringLiteral("Tarvelink Help"));
    QCOMPARE(help->txtPage->source(), HelpContentsUrl());
    QCOMPARE(help->txtPage->documentTitle(), QStringLiteral("Tarvelink V2.7 Help"));
    QVERIFY(help->txtPage->toPlainText().contains(QStringLiteral("Contents")));
    QVERIFY(!help->cmdBack->isEnabled());
    QVERIFY(!help->cmdForward->isEnabled());
    // Nothing is handed to a browser, nothing written anywhere.
    QVERIFY(rig.dialogs.urls.empty());
}

void TestHelp::linksBackAndForward() {
    HelpRig rig;
    rig.pressF1();
    HelpWindow *help = rig.form->helpWindow();
    QVERIFY(ClickLink(help->txtPage, QStringLiteral("window.html")));
    QCOMPARE(PageName(help), QStringLiteral("window.html"));
    QVERIFY(help->txtPage->toPlainText().contains(QStringLiteral("Opens this help")));
    QVERIFY(ClickLink(help->txtPage, QStringLiteral("settings.html")));
    QCOMPARE(PageName(help), QStringLiteral("settings.html"));
    QVERIFY(help->cmdBack->isEnabled());

    // The history at this point is index, window, settings. Two steps back reach index, one
    // forward reaches window, and the Contents button goes to index from there.
    const std::pair<QPushButton *, const char *> steps[] = {
        {help->cmdBack, "window.html"},
        {help->cmdBack, "index.html"},
        {help->cmdForward, "window.html"},
        {help->cmdContents, "index.html"},
    };
    for (const auto &[button, page] : steps) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(PageName(help), QString::fromLatin1(page));
    }
    QVERIFY(rig.dialogs.urls.empty());
}

// Followed from the contents page, the links reach every compiled-in page,
// and none leads to a page that is not there or to the browser.
void TestHelp::everyPageIsReachedAndEveryLinkLeadsToAPage() {
    RecordingDialogs dialogs;
    HelpWindow help(dialogs);
    QStringList pages;
    for (const QFileInfo &file : QDir(QStringLiteral(":/help")).entryInfoList({"*.html"}))
        pages << file.fileName();
    QVERIFY(pages.contains(QStringLiteral("index.html")));
    // The list is both the result and the queue of the walk: pages found are appended while the
    // loop goes on by index. Names already listed are skipped, so pages that link to each other do
    // not keep it running.
    QStringList reached{HelpContentsUrl().fileName()};
    for (int i = 0; i < reached.size(); ++i) {
        const QUrl url = HelpContentsUrl().resolved(QUrl(reached[i]));
        help.txtPage->setSource(url);
        QVERIFY2(!help.txtPage->documentTitle().isEmpty(), qPrintable(reached[i]));
        for (const QString &href : LinkTargets(help.txtPage)) {
            const QUrl target = url.resolved(QUrl(href));
            // An outside link has another scheme than the pages and fails here. The file name
            // taken next drops any #section, so a link into the middle of a page counts as that
            // page.
            QVERIFY2(target.scheme() == url.scheme(), qPrintable(reached[i] + ": " + href));
            const QString name = target.fileName();
            QVERIFY2(pages.contains(name), qPrintable(reached[i] + ": " + href));
            if (!reached.contains(name))
                reached << name;
        }
    }
    // The names are sorted only after the walk, which depends on their order. Since every name
    // appended was found in pages, a difference now means a page that no link leads to.
    reached.sort();
    pages.sort();
    QCOMPARE(reached, pages);
    QVERIFY(dialogs.urls.empty());
}

// The help names what the program has: every command of the log's menu
// with each of its keys, every macro key and every key of [Tools].
void TestHelp::logMenuAndToolsWindowAreDescribed() {
    HelpRig rig;
    rig.pressF1();
    HelpWindow *help = rig.form->helpWindow();
    QVERIFY(ClickLink(help->txtPage, QStringLiteral("tools.html")));
    QCOMPARE(PageName(help), QStringLiteral("tools.html"));
    const QString page = help->txtPage->toPlainText();
    const LogMenu &menu = *rig.form->logMenu();
    for (const QAction *action :
         {menu.mnuCopy, menu.mnuCopyAll, menu.mnuCopyPayload, menu.mnuSelectAll, menu.mnuFind,
          menu.mnuFindBytes, menu.mnuFindNext, menu.mnuFindPrevious, menu.mnuShowAscii,
          menu.mnuShowDec, menu.mnuShowHex, menu.mnuShowHexAscii, menu.mnuFollow,
          menu.mnuTimestamps, menu.mnuResizable, menu.mnuConnect, menu.mnuTools, menu.mnuReadout}) {
        // The caption is looked for exactly as the menu has it, so renaming a command, or changing
        // its dots, needs the same change in tools.html.
        QVERIFY2(page.contains(action->text()), qPrintable(action->text()));
        for (const QKeySequence &key : action->shortcuts()) {
            const QString text = key.toString(QKeySequence::NativeText);
            QVERIFY2(page.contains(text), qPrintable(action->text() + QLatin1Char(' ') + text));
        }
    }
    for (int i = 0; i < 8; ++i) {
        const QString key = ToolsWindow::MacroKey(i).toString(QKeySequence::NativeText);
        QVERIFY2(page.contains(key), qPrintable(key));
    }
    // The page must give each key with its default value, as key=value, since the section is built
    // from default options. Changing a default therefore means changing the page.
    for (const auto &[key, value] : TerminalOptionsSection(TerminalOptions{}).keys)
        QVERIFY2(page.contains(key + QLatin1Char('=') + value), qPrintable(key));
    QVERIFY(rig.dialogs.urls.empty());
}

void TestHelp::secondF1RaisesTheSameWindow() {
    HelpRig rig;
    rig.pressF1();
    QPointer<HelpWindow> first = rig.form->helpWindow();
    QVERIFY(ClickLink(first->txtPage, QStringLiteral("settings.html")));
    // The window is minimized on a page other than the contents, so the next F1 has to restore it
    // as well as find it, and a reload of the contents would show.
    first->showMinimized();
    QVERIFY(first->isMinimized());
    rig.pressF1();
    QCOMPARE(rig.form->helpWindow(), first.data());
    QVERIFY(!first->isMinimized());
    QVERIFY(first->isVisible());
    QCOMPARE(HelpWindowCount(), 1);
    // Brought back as it was left.
    QCOMPARE(PageName(first), QStringLiteral("settings.html"));
}

void TestHelp::linkOutOfThePagesGoesToTheBrowser() {
    RecordingDialogs dialogs;
    // The recorded opening of the URL reports failure. The help window must stay up all the same
    // and show no message box.
    dialogs.urlResult = false;
    HelpWindow help(dialogs);
    help.show();
    help.txtPage->setHtml(QStringLiteral("<p><a href=\"https://qmarsh.test/\">site</a></p>"));
    QVERIFY(ClickLink(help.txtPage, QStringLiteral("https://qmarsh.test/")));
    QCOMPARE(dialogs.urls, (std::vector<QUrl>{QUrl(QStringLiteral("https://qmarsh.test/"))}));
    QVERIFY(help.isVisible());
    QVERIFY(dialogs.boxes.empty());
}

void TestHelp::closedWindowOpensAfreshOnTheContents() {
    HelpRig rig;
    rig.pressF1();
    QPointer<HelpWindow> first = rig.form->helpWindow();
    QVERIFY(ClickLink(first->txtPage, QStringLiteral("window.html")));
    first->close();
    // The window is deleted some time after it closes, so the test runs the event loop until the
    // guarded pointer clears. The next F1 then has to build a new window.
    QTRY_VERIFY(!first);
    rig.pressF1();
    QVERIFY(rig.form->helpWindow());
    QCOMPARE(rig.form->helpWindow()->txtPage->source(), HelpContentsUrl());
    QCOMPARE(HelpWindowCount(), 1);
}

// Closing the main window ends the run, help open or not. Last of the
// tests: it runs the application's own loop to its end.
void TestHelp::openHelpDoesNotKeepTheProgramRunning() {
    HelpRig rig;
    rig.pressF1();
    QVERIFY(rig.form->helpWindow()->isVisible());
    QTimer::singleShot(0, rig.form.get(), [&rig] { rig.form->close(); });
    // Only a run that the help window holds open meets this.
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(1); });
    // The zero timer fires once this loop runs and closes the main window. The result is 0 when
    // the loop ends by that, and 1 when the 20 seconds run out first.
    QCOMPARE(QApplication::exec(), 0);
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
