#pragma once

#include <QApplication>

namespace Tarvelink {

// The offscreen application of a fuzz target that draws, made on the first
// call. Qt's warnings about damaged fonts and pictures would only slow the runs.
inline void StartQuietApplication(const char *name) {
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(name), nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return new QApplication(argc, argv);
    }();
    Q_UNUSED(app);
}

} // namespace Tarvelink
