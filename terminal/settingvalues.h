#pragma once

#include <QString>

namespace Tarvelink {

// What the Setting dialog edits, in the form it holds it: the texts as typed
// and the AutoClear box's state number. The terminal fills one from its own
// values and applies the one the dialog returns; a text is read only when it
// is applied, so a field that is not a number stops the apply at its step.
struct SettingValues {
    QString ComPort;
    QString ComSetting;
    QString SendStr;
    QString SendTime;
    qint32 AutoClear = 0;
    QString ClearLines;
    QString LineBytes;

    bool operator==(const SettingValues &) const = default;
};

} // namespace Tarvelink
