#pragma once

#include "dialogs.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

namespace Tarvelink {

// Dialogs for tests: records every call and answers from scripts. Message
// boxes return at once unless onMessageBox runs something "while the box is
// open" (a nested event pass, for instance).
class RecordingDialogs : public Dialogs {
public:
    struct Box {
        QString text;
        QString title;
        MsgIcon icon = MsgIcon::None;
    };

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

    std::vector<Box> boxes;
    std::function<void(const Box &)> onMessageBox;

    std::deque<QString> openAnswers; // empty deque answers "cancelled"
    std::deque<QStringList> openManyAnswers;
    std::deque<QString> saveAnswers;
    std::vector<QString> saveFolders;
    // The append dialog answers from saveAnswers too.
    std::vector<QString> appendFolders;
    std::deque<QString> folderAnswers;
    std::vector<QString> folderStarts;

    // Runs while the dialog is "shown"; it may fill fields and click buttons.
    // Without a script the dialog is rejected.
    std::function<void(QDialog &)> onShowModal;
    int modalCount = 0;

    std::vector<QStringList> processes; // program followed by its arguments
    bool processResult = true;
    std::vector<QUrl> urls;
    bool urlResult = true;
    std::vector<int> keys;
};

} // namespace Tarvelink
