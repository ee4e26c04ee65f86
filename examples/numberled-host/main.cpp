#include "hostwindow.h"

#include <QApplication>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

// numberled-host [--picture FILE]: shows the window, or draws it once into
// FILE (a PNG) and ends.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    HostWindow window;
    window.show();
    const QStringList arguments = QApplication::arguments();
    const qsizetype picture = arguments.indexOf(QStringLiteral("--picture"));
    if (picture < 0)
        return app.exec();
    if (picture + 1 >= arguments.size())
        return 2;
    // Once the window has been laid out and painted.
    int status = 1;
    QTimer::singleShot(0, &window, [&] {
        status = window.grab().save(arguments[picture + 1]) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
