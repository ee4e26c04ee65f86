/*
 * Puts up real dialogs, starts programs, opens URLs and posts key events through Qt. The box, file
 * and modal calls block until the user answers, and other events can run meanwhile. A cancelled
 * file or folder dialog comes back as an empty string or list, which callers must check for.
 */
#include "qtdialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>

namespace Tarvelink {

namespace {

QMessageBox::Icon ToIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    // None ends up here, as would a value outside the enum, and the box then has no icon.
    return QMessageBox::NoIcon;
}

} // namespace

void QtDialogs::MessageBox(QWidget *owner, const QString &text, const QString &title,
                           MsgIcon icon) {
    const QString caption = title.isEmpty() ? m_applicationTitle : title;
    QMessageBox box(ToIcon(icon), caption, text, QMessageBox::Ok, owner);
    box.exec();
}

QString QtDialogs::GetOpenFileName(QWidget *owner) {
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The list is tested too because constFirst() must not be called on an empty one.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QStringList QtDialogs::GetOpenFileNames(QWidget *owner) {
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog.selectedFiles();
}

QString QtDialogs::GetSaveFileName(QWidget *owner, const QString &initialFolder) {
    return QFileDialog::getSaveFileName(owner, QString(), initialFolder);
}

QString QtDialogs::GetAppendFileName(QWidget *owner, const QString &initialFolder) {
    // An existing file is accepted without the overwrite question that GetSaveFileName leaves on.
    return QFileDialog::getSaveFileName(owner, QString(), initialFolder, QString(), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::GetFolderName(QWidget *owner, const QString &initialFolder) {
    return QFileDialog::getExistingDirectory(owner, QString(), initialFolder);
}

void QtDialogs::ShowModal(QDialog &dialog) {
    dialog.exec();
}

bool QtDialogs::StartProcess(const QString &program, const QStringList &arguments) {
    // True means only that the program started; it runs on independently and its exit code is not
    // seen here.
    return QProcess::startDetached(program, arguments);
}

bool QtDialogs::OpenUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

void QtDialogs::SendKeys(QWidget *target, int key) {
    if (!target)
        return;
    // The event queue takes ownership, so both events must come from new. They are delivered later
    // by the event loop, press before release.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

} // namespace Tarvelink
