/*
 * Puts the state of a port and the reason it did not open into words. AccessOf asks the file
 * system about a path, WhyNotOpen turns that answer and the system's text into a sentence, and
 * PortStateText takes such a sentence as its failure text. WrapLines then keeps the result within
 * a fixed width.
 */
#include "portstatetext.h"

#include <QFileInfo>
#include <QStringList>
#include <unistd.h>

namespace Tarvelink {

QString PortStateText(const PortFacts &facts) {
    QString condition;
    switch (facts.condition) {
    case PortCondition::Open:
        condition = QStringLiteral("Open");
        break;
    case PortCondition::Closed:
        condition = QStringLiteral("Closed");
        break;
    case PortCondition::Waiting:
        // Without a failure the device had been open and was lost; with one, the opening itself
        // failed and the device is still to appear.
        condition =
            facts.failure.isEmpty()
                ? QStringLiteral("Connected; %1 lost, waiting for it to return").arg(facts.device)
                : QStringLiteral("Connected; waiting for %1 to appear").arg(facts.device);
        break;
    case PortCondition::Disconnected:
        condition = QStringLiteral("Disconnected");
        break;
    }
    // An open port has a failure only when a device typed for it was
    // refused, the port staying as it was.
    if (facts.condition != PortCondition::Disconnected && !facts.failure.isEmpty())
        condition += QLatin1Char('\n') + facts.failure;
    // The three texts go in with one arg() call, so a "%1" inside a device name is not taken for a
    // placeholder.
    return WrapLines(QStringLiteral("Port %1: %2\n%3\n%4")
                         .arg(facts.port)
                         .arg(facts.device, facts.settings, condition),
                     StateColumns);
}

namespace {

// The line must be longer than columns, as line[columns] is read. With 10 columns
// "/dev/serial/by-id" breaks after "/dev/", and the rest "serial/by-id" after "serial/by-".
qsizetype BreakAt(QStringView line, qsizetype columns) {
    for (qsizetype i = columns; i > 0; --i) {
        const QChar before = line[i - 1];
        if (line[i] == u' ' || before == u'/' || before == u'_' || before == u'-')
            return i;
    }
    return columns;
}

} // namespace

QString WrapLines(const QString &text, int columns) {
    QStringList lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        while (line.size() > columns) {
            const qsizetype at = BreakAt(line, columns);
            lines << line.left(at).toString();
            line = line.sliced(at);
            if (line.startsWith(u' '))
                line = line.sliced(1);
        }
        lines << line.toString();
    }
    return lines.join(u'\n');
}

DeviceAccess AccessOf(const QString &path) {
    // The bytes are held in a variable because access() gets a pointer into them.
    const QByteArray name = QFileInfo(path).absoluteFilePath().toLocal8Bit();
    return {QFileInfo::exists(path), ::access(name.constData(), R_OK | W_OK) == 0};
}

// The order matters: access() also fails for a missing path, so existence is tested before
// permission.
QString WhyNotOpen(const QString &device, const QString &systemText, const DeviceAccess &access) {
    if (device.startsWith(QLatin1Char('/'))) {
        if (!access.exists)
            return QStringLiteral("%1 does not exist").arg(device);
        if (!access.readWrite)
            return QStringLiteral("Permission denied on %1: add yourself to the dialout group "
                                  "(sudo adduser $USER dialout) and log in again")
                .arg(device);
        if (systemText.contains(QLatin1String("busy"), Qt::CaseInsensitive) ||
            systemText.contains(QLatin1String("lock"), Qt::CaseInsensitive))
            return QStringLiteral("%1 is busy: another program has it open").arg(device);
    }
    return systemText;
}

} // namespace Tarvelink
