#pragma once

#include <QString>

namespace Tarvelink {

class LogModel;

// The log written to path as Save Record keeps it: each line as the record
// shows it, ended by CR LF. Only a regular file takes a record. The record
// is written beside the file and takes its place whole, so a failure (a
// full disk, a folder without write access) leaves an old file as it was.
// Returns what a box should say when the record was not kept: what the
// path names instead of a file, or the file and the reason; else nothing.
QString WriteRecord(const LogModel &log, const QString &path);

} // namespace Tarvelink
