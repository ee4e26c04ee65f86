#include "leddemorender.h"
#include "leddemowindow.h"

#include <QApplication>
#include <cstring>

int main(int argc, char *argv[]) {
    const bool render = argc > 1 && std::strcmp(argv[1], "--render") == 0;
    // Rendering to a file needs no display.
    if (render && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (render)
        return Tarvelink::RenderBag(app.arguments().mid(2));

    Tarvelink::LedDemoWindow window;
    window.show();
    return app.exec();
}
