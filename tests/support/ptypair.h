#pragma once

#include <QByteArray>
#include <QString>

namespace Tarvelink {

// A pseudo-terminal pair standing in for a serial device: the program opens
// slavePath() like a tty, the test plays the device on the master side.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }
    // The test's own descriptor of the program's side, for reading back the
    // line settings the program applied.
    int slaveFd() const { return m_slave; }

    // Writes all of data to the device side (blocking).
    bool write(const QByteArray &data);
    // Reads what the program sent, waiting up to timeoutMs for count bytes.
    QByteArray read(int count, int timeoutMs = 5000);
    // Closes the device side: the program sees the device vanish.
    void closeMaster();

private:
    int m_master = -1;
    int m_slave = -1; // kept open so the pair survives until the program opens it
    QString m_slavePath;
};

} // namespace Tarvelink
