#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace Tarvelink {

// AddressSanitizer keeps freed memory in quarantine, so there resident
// sizes say nothing about what a program holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ResidentSizeIsMeaningful = false;
#else
constexpr bool ResidentSizeIsMeaningful = true;
#endif

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
qint64 StatusKiB(const QByteArray &field);

// Starts the peak resident size (VmHWM) afresh, so the peak of an earlier
// test does not count; false where the kernel cannot.
bool ResetPeakMemory();

} // namespace Tarvelink
