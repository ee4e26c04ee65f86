/*
 * Runs the demo either as a window or, with --render, as a one-shot conversion of a saved display
 * into a PNG. The command line is parsed first and may end the run. Then the display is checked,
 * and QApplication is built between the start and the end of a FatalStartGuard. Only after that do
 * the two ways part, into RenderBag or LedDemoWindow. The exit code is 2 for a wrong command line
 * and 1 when there is no display.
 */
#include "displaycheck.h"
#include "leddemorender.h"
#include "leddemowindow.h"
#include "version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

#include <optional>

namespace {

struct CommandLine {
    // Stays -1 when the run is to go on; main returns any value from 0 up.
    int exitCode = -1; // set when the run ends after parsing
    bool render = false;
    QStringList renderArguments;
};

// Parsed under a QCoreApplication of its own, so that --help, --version and
// a mistyped option need no display.
CommandLine ParseCommandLine(int argc, char *argv[]) {
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows several NumberLED displays in a window, or draws one display "
                       "saved in the [NumberLED] section of an INI file into a PNG picture."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption render(
        QStringLiteral("render"),
        QStringLiteral("Draw the display saved in BAG.ini into OUT.png (WIDTH x HEIGHT pixels, "
                       "320 x 69 unless given) without a window."));
    parser.addOption(render);
    parser.addPositionalArgument(QStringLiteral("BAG.ini"), QStringLiteral("With --render."),
                                 QStringLiteral("[BAG.ini OUT.png [WIDTH HEIGHT]]"));

    CommandLine line;
    QTextStream out(stdout);
    QTextStream err(stderr);
    // parse() only reports errors, where process() would end the program itself; this way the exit
    // code goes back through main and core is destroyed normally.
    if (!parser.parse(core.arguments())) {
        err << "leddemo: " << parser.errorText() << Qt::endl;
        line.exitCode = 2;
    } else if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        out << parser.helpText();
        line.exitCode = 0;
    } else if (parser.isSet(version)) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
            << Qt::endl;
        line.exitCode = 0;
    } else if (!parser.isSet(render) && !parser.positionalArguments().isEmpty()) {
        // Bare arguments mean something only with --render, whose argument count RenderBag checks
        // later.
        err << "leddemo: unexpected argument " << parser.positionalArguments().constFirst()
            << " (see --help)" << Qt::endl;
        line.exitCode = 2;
    }
    line.render = parser.isSet(render);
    line.renderArguments = parser.positionalArguments();
    return line;
}

} // namespace

int main(int argc, char *argv[]) {
    // Set before parsing, because --version prints both. They are static, so they outlast the
    // parser's QCoreApplication.
    QCoreApplication::setApplicationName(QStringLiteral("leddemo"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(Tarvelink::ProgramVersion));
    // The QCoreApplication inside is gone on return, as it must be: Qt allows one application
    // object at a time.
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.exitCode >= 0)
        return line.exitCode;

    // Rendering to a file needs no display.
    if (line.render && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come after the platform is set above: the check reads QT_QPA_PLATFORM, and with
    // "offscreen" it does not try X at all.
    Tarvelink::DisplayCheck check;
    if (const Tarvelink::DisplayState display = check.state();
        display != Tarvelink::DisplayState::Available) {
        const QString why = display == Tarvelink::DisplayState::NotNamed
                                ? QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")
                                : QStringLiteral("no X server answers at DISPLAY=") +
                                      qEnvironmentVariable("DISPLAY");
        QTextStream(stderr) << "leddemo: no display to show the window on (" << why
                            << "); --render needs none" << Qt::endl;
        return 1;
    }
    // An optional, so that the guard can end before app does; built in place because it cannot be
    // copied.
    std::optional<Tarvelink::FatalStartGuard> guard(std::in_place, "leddemo");
    QApplication app(argc, argv);
    // Held messages are printed here, and later ones go straight to the previous handler.
    guard.reset();
    // Not earlier: closing this connection just before Qt opens its own could get Qt's refused.
    check.release();
    if (line.render)
        return Tarvelink::RenderBag(line.renderArguments);

    // Declared after app, so it is destroyed first, as widgets must be.
    Tarvelink::LedDemoWindow window;
    window.show();
    return app.exec();
}
