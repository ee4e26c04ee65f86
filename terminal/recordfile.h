#pragma once

#include <QString>

namespace Tarvelink {

class LogModel;

// The log written to path as Save Record keeps it: each line as the record
// shows it, ended by CR LF, the file created or emptied first. Only a regular
// file takes a record; for a path that names something else, what it names
// ("a FIFO", "a folder") is returned and nothing is written. A file the
// system refuses, or a write that stops short, returns nothing either: the
// command ends without a word.
QString WriteRecord(const LogModel &log, const QString &path);

} // namespace Tarvelink
