#pragma once

#include "platform/gui/drawingsurface.h"
#include "platform/gui/recordingdialogs.h"
#include "shell/form1.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace Tarvelink {

// A main window over a temporary settings file whose port 1 is the loopback
// device, with recording dialogs so nothing modal ever shows.
class FormRig {
public:
    explicit FormRig(const QByteArray &settingsText = DefaultSettings());

    static QByteArray DefaultSettings();

    QTemporaryDir dir;
    QString settingsPath;
    RecordingDialogs dialogs;
    std::unique_ptr<Form1> form;
};

// The texts of the Text operations recorded so far, in order.
QStringList RecordedTexts(const DrawingSurface &surface);

// What the four status bar panels of a 524 x 352 client area show: the last
// text recorded in each, empty where none was.
QStringList ShownStatusTexts(const DrawingSurface &surface);

// Whether the surface shows picture with its top-left corner at (left, top),
// leaving out the given number of columns at each side (where a button
// frame may lie).
bool ShowsPicture(const DrawingSurface &surface, const QImage &picture, int left, int top,
                  int skipColumns = 0);

} // namespace Tarvelink
