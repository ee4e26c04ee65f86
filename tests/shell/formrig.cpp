/*
 * Writes settings text to a temporary file and builds the main window on its path, so a test
 * starts from known settings. The free functions then check a surface through its recorded text
 * operations or its rendered pixels.
 */
#include "formrig.h"

#include "shell/toolbarlayout.h"

#include <QFile>

namespace Tarvelink {

// Members are built in declaration order: dir must precede settingsPath, and form, declared last,
// is destroyed before the dialogs it was given.
FormRig::FormRig(const QByteArray &settingsText)
    : settingsPath(dir.filePath(QStringLiteral("tarvelink.ini"))) {
    // Null text leaves no file at all; empty but non-null text creates an empty one.
    if (!settingsText.isNull()) {
        QFile file(settingsPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(settingsText);
    }
    // The QFile has closed by now, so the text is written out before the form gets the path.
    form = std::make_unique<Form1>(dialogs, settingsPath);
}

QByteArray FormRig::DefaultSettings() {
    return "[Setting]\r\nPort=1\r\nBordRate=9600,n,8,1\r\nSendStr=AB\r\nAutoClear=0\r\n"
           "ClearLines=100\r\nLineBytes=16\r\n[Ports]\r\n1=loop://\r\n";
}

QStringList RecordedTexts(const DrawingSurface &surface) {
    QStringList texts;
    for (const DrawingSurface::Op &op : surface.ops())
        if (op.kind == DrawingSurface::Op::Kind::Text)
            texts << op.text;
    return texts;
}

QStringList ShownStatusTexts(const DrawingSurface &surface) {
    const std::array<Rect, 5> panels = StatusPanels(QSize(Form1::ClientWidth, Form1::ClientHeight));
    QStringList shown(4);
    // Only an exact rectangle match counts, and the fifth panel is not looked at.
    for (const DrawingSurface::Op &op : surface.ops())
        for (int i = 0; i < 4; ++i)
            if (op.kind == DrawingSurface::Op::Kind::Text && op.rect == StatusTextRect(panels[i]))
                shown[i] = op.text;
    return shown;
}

bool ShowsPicture(const DrawingSurface &surface, const QImage &picture, int left, int top,
                  int skipColumns) {
    const QImage &image = surface.image();
    const qreal ratio = surface.devicePixelRatio();
    // Places are logical, but picture is compared in device pixels: at ratio 1.5, left 10 becomes
    // column 15.
    const int dx = qRound(left * ratio), dy = qRound(top * ratio);
    const int skip = qRound(skipColumns * ratio);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = skip; x < picture.width() - skip; ++x)
            if (image.pixel(dx + x, dy + y) != picture.pixel(x, y))
                return false;
    return true;
}

} // namespace Tarvelink
