#pragma once

#include "shellview.h"

#include <QString>
#include <QtGlobal>

namespace Tarvelink {

// The status bar's progress bar in the message panel, with its caption
// over it. It grows in whole pixels; a call that would paint the same
// picture again is skipped, which is what lets a file go at more than a
// byte per screen refresh.
class ProgressBar {
public:
    explicit ProgressBar(ShellView &shell) : m_shell(shell) {}

    void Show(float fraction, const QString &caption);
    // The next Show paints whatever it shows.
    void Reset() { m_lastRight = -1; }
    bool Shown() const { return m_lastRight >= 0; }

private:
    ShellView &m_shell;
    qint32 m_lastRight = -1;
};

} // namespace Tarvelink
