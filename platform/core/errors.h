#pragma once

#include <QString>
#include <exception>

namespace Tarvelink {

// Every error the Parts call "raised" derives from this one class; the event
// procedure that traps it shows description() or its own fixed text.
class Error : public std::exception {
public:
    explicit Error(QString description);
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// Whole-number conversion outside its target type.
class OverflowError : public Error {
public:
    OverflowError() : Error(QStringLiteral("Overflow")) {}
};

} // namespace Tarvelink
