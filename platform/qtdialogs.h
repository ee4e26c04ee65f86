/*
 * Declares the Qt implementation of the Dialogs interface: each method overrides a virtual of that
 * base, so callers can work through a Dialogs reference, and the class declares no state to keep
 * between calls.
 */
#pragma once

#include "dialogs.h"

namespace Tarvelink {

// Dialogs over Qt's message boxes, file dialogs, QProcess and QDesktopServices.
class QtDialogs : public Dialogs {
public:
    void MessageBox(QWidget *owner, const QString &text, const QString &title,
                    MsgIcon icon) override;
    QString GetOpenFileName(QWidget *owner) override;
    QString GetSaveFileName(QWidget *owner, const QString &initialFolder) override;
    void ShowModal(QDialog &dialog) override;
    bool StartProcess(const QString &program, const QStringList &arguments) override;
    bool OpenUrl(const QUrl &url) override;
    void SendKeys(QWidget *target, int key) override;
};

} // namespace Tarvelink
