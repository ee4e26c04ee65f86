#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QFile;

namespace Tarvelink {

// One file to send, as its header names it.
struct OutgoingFile {
    QString name; // without its folder
    qint64 size = 0;
    qint64 modified = 0; // seconds since 1970
};

// The files a sender reads, one at a time from the start.
class SendSource {
public:
    virtual ~SendSource() = default;
    virtual int Count() const = 0;
    // Opens file index; the error's text when it cannot.
    virtual QString Open(int index, OutgoingFile &file) = 0;
    // Up to max bytes of the open file; the error's text when it cannot.
    virtual QString Read(qint64 max, QByteArray &bytes) = 0;
};

// Files on disk by path.
class DiskSendSource : public SendSource {
public:
    explicit DiskSendSource(QStringList paths);
    ~DiskSendSource() override;
    int Count() const override { return int(m_paths.size()); }
    QString Open(int index, OutgoingFile &file) override;
    QString Read(qint64 max, QByteArray &bytes) override;

private:
    QStringList m_paths;
    QString m_path;
    std::unique_ptr<QFile> m_file;
};

} // namespace Tarvelink
