#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace Tarvelink {

// The log's Filter window: the text or /regular expression/ the lines shown
// must hold, applied as it is typed. It stays open beside the main window;
// closing it (Escape) ends the filter, as an empty pattern does.
class FilterBox : public QDialog {
    Q_OBJECT
public:
    explicit FilterBox(QWidget *parent = nullptr);

    QString Pattern() const;
    void ShowStatus(const QString &text);

    QLineEdit *txtFilter = nullptr;
    QLabel *lblStatus = nullptr;

signals:
    void PatternChanged(const QString &pattern);
};

} // namespace Tarvelink
