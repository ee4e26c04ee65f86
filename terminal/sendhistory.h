#pragma once

#include "settingsfile.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Tarvelink {

// The lines sent from the send line, newest last, walked with Up and Down as
// a shell's history is: the first step up keeps the line being typed, and
// stepping down past the newest line brings it back.
class SendHistory {
public:
    static constexpr int MaxLines = 50;

    // An empty line or a repeat of the newest is not kept again.
    void add(const QString &line);
    std::optional<QString> older(const QString &typed);
    std::optional<QString> newer();

    const QStringList &lines() const { return m_lines; }
    void setLines(QStringList lines);

private:
    QStringList m_lines;
    qsizetype m_at = -1; // the line shown, -1 while the typed line is
    QString m_typed;
};

// [History]: Count, then keys 1 to Count (at most 50), oldest first. Values are quoted so that
// blanks at either end survive the trimming of profile values.
QStringList ReadHistory(const QString &path);
ProfileSection HistorySection(const QStringList &lines);

} // namespace Tarvelink
