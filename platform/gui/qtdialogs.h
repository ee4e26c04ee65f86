#pragma once

#include "dialogs.h"

namespace Tarvelink {

// Dialogs over Qt's message boxes, file dialogs, QProcess and QDesktopServices.
class QtDialogs : public Dialogs {
public:
    // applicationTitle is what a box without a title of its own bears.
    explicit QtDialogs(QString applicationTitle)
        : m_applicationTitle(std::move(applicationTitle)) {}

    void MessageBox(QWidget *owner, const QString &text, const QString &title,
                    MsgIcon icon) override;
    QString GetOpenFileName(QWidget *owner) override;
    QStringList GetOpenFileNames(QWidget *owner) override;
    QString GetSaveFileName(QWidget *owner, const QString &initialFolder) override;
    QString GetAppendFileName(QWidget *owner, const QString &initialFolder) override;
    QString GetFolderName(QWidget *owner, const QString &initialFolder) override;
    void ShowModal(QDialog &dialog) override;
    bool StartProcess(const QString &program, const QStringList &arguments) override;
    bool OpenUrl(const QUrl &url) override;
    void SendKeys(QWidget *target, int key) override;

private:
    QString m_applicationTitle;
};

} // namespace Tarvelink
