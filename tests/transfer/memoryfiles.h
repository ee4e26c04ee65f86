/*
 * Stands in for the disk at both ends of a transfer. The source must be opened at an index before
 * it is read, and hands out successive slices of that file; the sink gathers written bytes from
 * Begin on and adds them to its list at Finish.
 */
#pragma once

#include "transfer/receivesink.h"
#include "transfer/sendsource.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace Tarvelink {

// Files to send held in memory, and a sink that keeps what arrives, for
// playing the engines against each other.
class MemorySource : public SendSource {
public:
    explicit MemorySource(std::vector<std::pair<QString, QByteArray>> files)
        : m_files(std::move(files)) {}
    int Count() const override { return int(m_files.size()); }
    QString Open(int index, OutgoingFile &file) override {
        m_open = index;
        m_at = 0;
        file = {m_files[size_t(index)].first, m_files[size_t(index)].second.size(), 1700000000};
        return QString();
    }
    QString Read(qint64 max, QByteArray &bytes) override {
        // mid() cuts the slice short at the end of the file and gives an empty one past it, so the
        // position stops at the size.
        bytes = m_files[size_t(m_open)].second.mid(m_at, max);
        m_at += bytes.size();
        return QString();
    }

private:
    std::vector<std::pair<QString, QByteArray>> m_files;
    int m_open = 0;
    qint64 m_at = 0;
};

class MemorySink : public ReceiveSink {
public:
    QString Begin(const QString &offered, qint64) override {
        m_name = offered.isEmpty() ? QStringLiteral("xmodem.bin") : offered;
        m_bytes.clear();
        return QString();
    }
    QString Name() const override { return m_name; }
    QString Write(QByteArrayView bytes) override {
        m_bytes += bytes;
        return QString();
    }
    QString Finish() override {
        // Copies the name and bytes, so a later Begin cannot alter a finished file. Equal names
        // stay as separate entries.
        files.emplace_back(m_name, m_bytes);
        return QString();
    }
    // Counts the call alone; the partial bytes stay until the next Begin clears them, and never
    // reach the list.
    void Discard() override { ++discarded; }

    std::vector<std::pair<QString, QByteArray>> files; // whole ones, in order
    int discarded = 0;

private:
    QString m_name;
    QByteArray m_bytes;
};

} // namespace Tarvelink
