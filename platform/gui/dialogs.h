#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QDialog;
class QWidget;

namespace Tarvelink {

enum class MsgIcon { None, Error, Warning, Information };

// The user-interface services the windows use. The real one is QtDialogs;
// tests pass RecordingDialogs with scripted answers, so no test shows a box.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal box with an OK button; an empty title means the application's.
    virtual void MessageBox(QWidget *owner, const QString &text, const QString &title,
                            MsgIcon icon) = 0;
    // Open dialog that accepts only existing files; empty when cancelled.
    virtual QString GetOpenFileName(QWidget *owner) = 0;
    // The same for one or more files at once; empty when cancelled.
    virtual QStringList GetOpenFileNames(QWidget *owner) = 0;
    // Save dialog starting in initialFolder that asks before overwriting;
    // empty when cancelled.
    virtual QString GetSaveFileName(QWidget *owner, const QString &initialFolder) = 0;
    // The same for a file that will be appended to, so an existing one
    // raises no question of replacing it.
    virtual QString GetAppendFileName(QWidget *owner, const QString &initialFolder) = 0;
    // A folder chooser starting in initialFolder; empty when cancelled.
    virtual QString GetFolderName(QWidget *owner, const QString &initialFolder) = 0;
    // Shows a dialog modally and returns when it has closed.
    virtual void ShowModal(QDialog &dialog) = 0;
    // Starts a program without a shell and without waiting; false on failure.
    virtual bool StartProcess(const QString &program, const QStringList &arguments) = 0;
    // Opens a URL (a web address or a local help page) in the desktop's
    // default handler; false on failure.
    virtual bool OpenUrl(const QUrl &url) = 0;
    // Posts a key press and release (Qt::Key) to target without waiting.
    virtual void SendKeys(QWidget *target, int key) = 0;
};

} // namespace Tarvelink
