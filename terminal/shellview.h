#pragma once

#include "platform/gui/drawingsurface.h"
#include "platform/gui/rect.h"

class QString;
class QWidget;

namespace Tarvelink {

// What the terminal asks of the main window. Form1 implements it; tests
// implement it with a plain surface.
class ShellView {
public:
    virtual ~ShellView() = default;

    virtual void RefreshStatusBar() = 0;
    virtual void SetSendReceiveState() = 0;
    // The inside of the status bar's message panel, as last stored by
    // RefreshStatusBar.
    virtual Rect MessageRect() const = 0;
    virtual void ClearMessagePanel() = 0;
    // A short text in the message panel, in place of what it showed.
    virtual void ShowMessage(const QString &text) = 0;

    // The window's persistent image (the progress bar is drawn into it).
    virtual DrawingSurface &Surface() = 0;
    // The index of cmbDataType: 0 Ascii, 1 Dec, 2 Hex; read afresh at each use.
    virtual int DataType() const = 0;
    // The owner of message boxes and dialogs.
    virtual QWidget *Window() = 0;
};

} // namespace Tarvelink
