/*
 * Keeps arguments such as texts, start folders and URLs in public lists and answers from queues
 * and flags set beforehand, so no program is started and no URL opened here. File and folder
 * answers are used up one per call, while processResult and urlResult stay as set.
 */
#include "recordingdialogs.h"

namespace Tarvelink {

namespace {

// With "a" and "b" queued, three calls give "a", "b" and then an empty value, which is also what
// QtDialogs returns on cancel.
template <typename Answer> Answer TakeFirst(std::deque<Answer> &answers) {
    if (answers.empty())
        return Answer();
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

void RecordingDialogs::MessageBox(QWidget *, const QString &text, const QString &title,
                                  MsgIcon icon) {
    boxes.push_back(Box{text, title, icon});
    if (onMessageBox)
        onMessageBox(boxes.back());
}

QString RecordingDialogs::GetOpenFileName(QWidget *) {
    return TakeFirst(openAnswers);
}

QStringList RecordingDialogs::GetOpenFileNames(QWidget *) {
    return TakeFirst(openManyAnswers);
}

QString RecordingDialogs::GetSaveFileName(QWidget *, const QString &initialFolder) {
    saveFolders.push_back(initialFolder);
    return TakeFirst(saveAnswers);
}

QString RecordingDialogs::GetAppendFileName(QWidget *, const QString &initialFolder) {
    appendFolders.push_back(initialFolder);
    // Save and append calls share one queue, so answers must be queued in the order the calls
    // come.
    return TakeFirst(saveAnswers);
}

QString RecordingDialogs::GetFolderName(QWidget *, const QString &initialFolder) {
    folderStarts.push_back(initialFolder);
    return TakeFirst(folderAnswers);
}

void RecordingDialogs::ShowModal(QDialog &dialog) {
    // Counted before the script runs, so it reads 1 during the first dialog.
    ++modalCount;
    if (onShowModal)
        onShowModal(dialog);
    else
        dialog.reject();
}

bool RecordingDialogs::StartProcess(const QString &program, const QStringList &arguments) {
    processes.push_back(QStringList{program} + arguments);
    return processResult;
}

bool RecordingDialogs::OpenUrl(const QUrl &url) {
    urls.push_back(url);
    return urlResult;
}

void RecordingDialogs::SendKeys(QWidget *, int key) {
    // Recorded even for a null target, which QtDialogs ignores.
    keys.push_back(key);
}

} // namespace Tarvelink
