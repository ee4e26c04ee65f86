#include "platform/core/profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

// A whole settings file of any bytes: reading never fails, a value is never
// longer than its buffer, and writing one key keeps the file readable with the
// new value in place.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (const char *key : {"Port", "BordRate", "SendStr", "LineBytes"}) {
        const QString value = GetPrivateProfileString(
            QStringLiteral("Setting"), QString::fromLatin1(key), QString(), 10, path);
        if (value.size() > 9)
            std::abort();
    }
    GetPrivateProfileString(QStringLiteral("Ports"), QStringLiteral("1"), QString(), 1024, path);
    if (WritePrivateProfileString(QStringLiteral("Setting"), QStringLiteral("Port"),
                                  QStringLiteral("7"), path)) {
        const QString back = GetPrivateProfileString(QStringLiteral("Setting"),
                                                     QStringLiteral("Port"), QString(), 3, path);
        if (back != QStringLiteral("7"))
            std::abort();
    }
    return 0;
}
