#pragma once

#include <QByteArray>
#include <QString>

namespace Tarvelink {

// A small tmpfs over an empty folder for the life of the object, so a test
// can fill it or turn it read-only; even root cannot write past either.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString &folder);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    bool makeReadOnly();
    // Writes a filler file until the device refuses more.
    void fill();
    void empty();

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace Tarvelink
