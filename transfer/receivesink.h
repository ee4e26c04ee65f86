#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

class QSaveFile;

namespace Tarvelink {

// Where a receiver puts the files that arrive, one at a time. A file only
// appears under its name once it is whole; one that ends unfinished leaves
// nothing behind, and an older file of the same name stays as it was.
class ReceiveSink {
public:
    virtual ~ReceiveSink() = default;
    // A file begins: the name and size the sender offers (YMODEM), or an
    // empty name and an unknown size (XMODEM). The error's text, or empty.
    virtual QString Begin(const QString &offered, qint64 size) = 0;
    // The name the file in progress is saved under, without its folder.
    virtual QString Name() const = 0;
    virtual QString Write(QByteArrayView bytes) = 0;
    virtual QString Finish() = 0;
    virtual void Discard() = 0;
};

// A name from the far end made safe to save in one folder: no folders of
// its own, no control characters, never empty, "." or "..".
QString SafeFileName(const QString &offered);
// name itself when it is free, else the first free of "name.1", "name.2", ...
QString FreeFileName(const QString &name, const std::function<bool(const QString &)> &taken);

// XMODEM: the one file the user named, replaced once it is whole.
class PathReceiveSink : public ReceiveSink {
public:
    explicit PathReceiveSink(QString path);
    ~PathReceiveSink() override;
    QString Begin(const QString &offered, qint64 size) override;
    QString Name() const override;
    QString Write(QByteArrayView bytes) override;
    QString Finish() override;
    void Discard() override;

protected:
    QString OpenAt(const QString &path);

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
};

// YMODEM: each file under the name it came with in one folder; a name
// already there is kept, the new file takes the next free name.
class FolderReceiveSink : public PathReceiveSink {
public:
    explicit FolderReceiveSink(QString folder);
    QString Begin(const QString &offered, qint64 size) override;

private:
    QString m_folder;
};

} // namespace Tarvelink
