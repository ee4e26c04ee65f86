/*
 * Paints a blue bar with a white caption over it in the message panel, and leaves the panel alone
 * while the bar's right edge stays on the same pixel.
 */
#include "progressbar.h"

#include "log/lineformat.h"
#include "platform/gui/wincolor.h"

namespace Tarvelink {

void ProgressBar::Show(float fraction, const QString &caption) {
    const Rect panel = m_shell.MessageRect();
    const Rect bar = ProgressBarRect(panel, fraction);
    if (bar.right == m_lastRight)
        return;
    m_lastRight = bar.right;
    DrawingSurface &surface = m_shell.Surface();
    surface.setForeColor(RGBColor(0, 0, 255));
    surface.setFillColor(RGBColor(0, 0, 255));
    surface.Rectangle(bar);
    surface.setForeColor(RGBColor(255, 255, 255));
    // Drawn after the bar, which would otherwise cover it.
    surface.DrawText(caption, panel, DT_CENTER);
    surface.Refresh();
}

} // namespace Tarvelink
