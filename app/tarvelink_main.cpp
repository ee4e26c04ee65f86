#include "displaycheck.h"
#include "platform/core/regularfile.h"
#include "platform/gui/qtdialogs.h"
#include "shell/appicon.h"
#include "shell/form1.h"
#include "shell/windowimages.h"
#include "terminal/settingsfile.h"
#include "terminal/terminal.h"
#include "version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

struct Options {
    // Empty: the file beside the executable.
    QString settingsFile;
};

void NameTheApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("tarvelink"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(Tarvelink::ProgramVersion));
}

// --help, --version and a wrong command line print and end the run here.
Options ReadCommandLine(const QCoreApplication &app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Tarvelink::ProgramCaption) +
                                     QStringLiteral(", a serial-port terminal."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("Read and write the settings in FILE instead of the file beside the "
                       "program."),
        QStringLiteral("FILE"));
    parser.addOption(settings);
    parser.process(app);
    return {parser.value(settings)};
}

} // namespace

int main(int argc, char *argv[]) {
    Tarvelink::DisplayCheck check;
    if (const Tarvelink::DisplayState display = check.state();
        display != Tarvelink::DisplayState::Available) {
        QCoreApplication app(argc, argv);
        NameTheApplication();
        ReadCommandLine(app);
        const QByteArray why =
            display == Tarvelink::DisplayState::NotNamed
                ? QByteArray("DISPLAY is not set (set it")
                : "no X server answers at DISPLAY=" + qgetenv("DISPLAY") + " (start one";
        const QByteArray line = "tarvelink: no display to open the window on: " + why +
                                ", or QT_QPA_PLATFORM=offscreen to run without a screen)\n";
        std::fputs(line.constData(), stderr);
        return 1;
    }
    Tarvelink::SendWindowImagesOverTheConnection();
    std::optional<Tarvelink::FatalStartGuard> guard(std::in_place, "tarvelink");
    QApplication app(argc, argv);
    guard.reset();
    check.release();
    NameTheApplication();
    const Options options = ReadCommandLine(app);
    // Dialogs such as Setting show the application's icon.
    QApplication::setWindowIcon(Tarvelink::ApplicationIcon());

    // Not the display name: Qt would append it to every dialog's title.
    Tarvelink::QtDialogs dialogs(QString::fromLatin1(Tarvelink::ProgramCaption));
    const QString settingsPath =
        options.settingsFile.isEmpty()
            ? Tarvelink::SettingsFilePath(
                  QCoreApplication::applicationDirPath(),
                  QFileInfo(QCoreApplication::applicationFilePath()).fileName())
            : QFileInfo(options.settingsFile).absoluteFilePath();
    // A folder, device, FIFO or kernel file would read as an empty file, be
    // taken for a settings file with wrong values, and block or refuse the
    // write at the end.
    if (const QString kind = Tarvelink::NotAFileToKeep(settingsPath); !kind.isEmpty()) {
        const QByteArray line = "tarvelink: " + QFile::encodeName(settingsPath) +
                                " is not a settings file: it is " + kind.toLocal8Bit() + '\n';
        std::fputs(line.constData(), stderr);
        return 1;
    }
    // A file named on purpose starts from the defaults; the file beside the
    // program must be there, as the window says when it is not.
    if (!options.settingsFile.isEmpty())
        Tarvelink::CreateFromDefaults(settingsPath, QStringLiteral(":/tarvelink.ini"));
    Tarvelink::Form1 window(dialogs, settingsPath);
    // A missing settings file has been reported; the window is never shown.
    if (!window.Form_Load())
        return 1;
    window.show();
    return app.exec();
}
