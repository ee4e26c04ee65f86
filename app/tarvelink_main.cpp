#include "appicon.h"
#include "form1.h"
#include "qtdialogs.h"
#include "terminal.h"
#include "version.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvelink"));
    // Dialogs such as Setting show the application's icon.
    QApplication::setWindowIcon(Tarvelink::ApplicationIcon());

    // Not the display name: Qt would append it to every dialog's title.
    Tarvelink::QtDialogs dialogs(QString::fromLatin1(Tarvelink::ProgramCaption));
    const QString settingsPath =
        Tarvelink::SettingsFilePath(QCoreApplication::applicationDirPath(),
                                    QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    Tarvelink::Form1 window(dialogs, settingsPath);
    // A missing settings file has been reported; the window is never shown.
    if (!window.Form_Load())
        return 1;
    window.show();
    return app.exec();
}
