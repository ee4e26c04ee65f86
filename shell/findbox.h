#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Tarvelink {

// The log's Find window: the text to look for, or with Hex Bytes ticked a
// byte pattern matched on the lines' payloads, and the two directions. It
// stays open beside the main window, one at a time; the search belongs to
// the log's menu, which also tells here how far it got.
class FindBox : public QDialog {
    Q_OBJECT
public:
    explicit FindBox(QWidget *parent = nullptr);

    QString Needle() const;
    bool ByBytes() const;
    void ShowStatus(const QString &text);

    QLineEdit *txtFind = nullptr;
    QCheckBox *chkBytes = nullptr;
    QPushButton *cmdFindNext = nullptr;
    QPushButton *cmdFindPrevious = nullptr;
    QLabel *lblStatus = nullptr;

signals:
    void FindRequested(bool forward);
};

} // namespace Tarvelink
