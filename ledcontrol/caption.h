#pragma once

#include "platform/gui/wincolor.h"

#include <QString>
#include <QtGlobal>

namespace Tarvelink {

// A free text the LED control draws over its digits. The control shares the
// object with its host, so a change made here shows at the control's next
// redraw.
class Caption {
public:
    const QString &Text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    qint32 FontID() const { return m_fontId; }
    // A negative index is ignored: it could never name a font.
    void setFontID(qint32 fontId);
    float X() const { return m_x; }
    void setX(float x) { m_x = x; }
    WinColor Color() const { return m_color; }
    void setColor(WinColor color) { m_color = color; }
    float Y() const { return m_y; }
    void setY(float y) { m_y = y; }

private:
    QString m_text = QStringLiteral("Caption");
    qint32 m_fontId = 0;
    float m_x = 0.5f;
    WinColor m_color = 0;
    float m_y = 0.5f;
};

} // namespace Tarvelink
