#include "numberled.h"

#include "digitrow.h"
#include "displaytext.h"
#include "ignorefailure.h"
#include "ledevents.h"
#include "platform/core/ansi.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace Tarvelink {

namespace {

constexpr int ClockInterval = 800;
constexpr WinColor SurfaceColorWhenCreated = 0x0000FF;

// The host's event code may fail in any way; the control swallows it.
template <class Emit> void RaiseEvent(Emit emitEvent) {
    try {
        emitEvent();
    } catch (...) {
    }
}

// The code of the character a key press typed, in the ANSI code page; 0
// when it typed none the code page holds.
qint16 KeyAsciiOf(const QString &text) {
    if (text.size() != 1)
        return 0;
    const QByteArray bytes = EncodeAnsi(text);
    if (bytes.size() != 1 || (bytes[0] == '?' && text != QLatin1String("?")))
        return 0;
    return qint16(quint8(bytes[0]));
}

} // namespace

NumberLED::NumberLED(QWidget *parent) : QWidget(parent) {
    m_surface.setForeColor(SurfaceColorWhenCreated);
    m_surface.setFillColor(SurfaceColorWhenCreated);
    m_surface.setBackColor(SystemColor(COLOR_MENUTEXT));
    // Until the first redraw the surface is its background colour alone.
    m_surface.Clear();
    m_surface.setRefreshHandler([this] { update(); });
    m_timFlash.setInterval(FlashIntervalWhenCreated);
    m_timClock.setInterval(ClockInterval);
    connect(&m_timFlash, &SendTimer::Timer, this, &NumberLED::timFlash_Timer);
    connect(&m_timClock, &SendTimer::Timer, this, &NumberLED::timClock_Timer);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    InitProperties();
    // 4800 x 1035 twips at 15 twips a pixel. The cells are laid out and
    // drawn by the first Resize, after the defaults or a load.
    resize(320, 69);
    syncSurface();
}

void NumberLED::InitProperties() {
    m_props = LedProperties();
    m_fonts.assign(1, std::make_shared<QFont>(font()));
}

void NumberLED::notify(const QString &name) {
    emit propertyChanged(name);
}

void NumberLED::Refresh() {
    redraw();
}

void NumberLED::RunClock(bool mode) {
    m_timClock.setEnabled(mode);
}

LedStyle NumberLED::style() const {
    LedStyle style;
    style.Mode = m_props.Mode;
    style.LedType = m_props.LedType;
    style.Italic = m_props.Italic;
    style.AdjustMode = m_props.AdjustMode;
    style.SegmentWidth = m_props.SegmentWidth;
    style.SegmentSeparation = m_props.SegmentSeparation;
    style.ItalicAngle = m_props.ItalicAngle;
    style.HSpace = m_props.HSpace;
    style.DecimalSize = m_props.DecimalSize;
    style.DecimalPosX = m_props.DecimalPosX;
    style.DecimalPosY = m_props.DecimalPosY;
    style.LedPosX = m_props.LedPosX;
    style.LedPosY = m_props.LedPosY;
    style.PlusMinuMode = m_props.PlusMinuMode;
    style.Value = m_props.Value;
    style.LedOffColor = m_props.LedOffColor;
    style.LitColor = m_litColor;
    return style;
}

CellLayout NumberLED::cellLayout() const {
    return {m_props.Mode,       m_props.TimePatten, m_props.LEDBitNum,
            m_props.LedSize,    m_props.LedPosX,    m_props.LedPosY,
            m_props.AdjustMode, m_props.HSpace,     m_props.PlusMinuMode};
}

void NumberLED::Surface_Resize() {
    // The state before any property is set or loaded draws nothing.
    if (m_props.LEDBitNum == 0)
        return;
    IgnoreFailure([&] { m_cells = LayoutCells(cellLayout()); });
    IgnoreFailure([&] { RedrawControl(m_props.LedOnColor); });
}

void NumberLED::RedrawControl(WinColor color) {
    m_surface.Clear();
    m_litColor = color;
    if (m_props.Mode == 0) {
        // The date first, then the time, each read once.
        const QDate date = m_clock.date();
        const QTime time = m_clock.time();
        m_props.AlphaText = FormatClockText(m_props.TimePatten, date, time);
    } else if (m_props.Mode == 1)
        m_props.AlphaText =
            FormatNumberText(m_props.Value, m_props.DecimalNum, m_props.LeadingZeros,
                             m_props.PlusMinuMode, int(m_cells.size()));
    DrawTextRow(m_surface, m_cells, m_props.AlphaText, style());
    DrawCaptions();
    DrawFrame(m_props.InLineStyle, m_props.OutLineStyle);
    m_surface.Refresh();
}

void NumberLED::DrawCaptions() {
    const qint32 count = std::min(m_props.CaptionNum, qint32(m_captions.size()));
    for (qint32 i = 0; i < count; ++i) {
        const CaptionPtr caption = captionEntry(i);
        // A caption naming no font is drawn in font 0 rather than lost.
        const qint32 id = caption->FontID();
        const bool known = id >= 0 && size_t(id) < m_fonts.size();
        if (m_fonts.empty())
            m_fonts.resize(1);
        m_surface.setForeColor(caption->Color());
        m_surface.setFont(*fontEntry(known ? id : 0));
        m_surface.Print(caption->Text(), caption->X(), caption->Y());
    }
}

void NumberLED::DrawFrame(qint32 inLineStyle, qint32 outLineStyle) {
    const QSize size = m_surface.size();
    m_surface.setPenVisible(false);
    m_surface.setPenWidth(1);
    const FrameColors colors{m_props.BorderColor, m_props.BorderLight, m_props.BorderShadow};
    for (const FramePiece &piece :
         FramePolygons(size.width(), size.height(), m_props.OutLineWidth, m_props.BorderWidth,
                       m_props.InLineWidth, inLineStyle, outLineStyle, colors)) {
        m_surface.setFillColor(piece.color);
        m_surface.Polygon(piece.points.data(), int(piece.points.size()));
    }
    m_surface.setPenVisible(true);
}

void NumberLED::timFlash_Timer() {
    m_flashColor = m_flashColor == m_props.LedOnColor ? m_props.LedOffColor : m_props.LedOnColor;
    IgnoreFailure([&] { RedrawControl(m_flashColor); });
}

void NumberLED::timClock_Timer() {
    IgnoreFailure([&] { RedrawControl(m_props.LedOnColor); });
}

// The keys of the property bag in the order they are saved. Each entry's
// default is what a new instance holds, and its type is the form the bag
// keeps; the font and caption keys go between these and PointerEntries.

void NumberLED::syncSurface() {
    m_surface.setDevicePixelRatio(devicePixelRatioF());
    m_surface.resize(size());
}

bool NumberLED::event(QEvent *event) {
    // Moving to a screen of another pixel ratio redraws at its resolution.
    if (event->type() == QEvent::ScreenChangeInternal &&
        devicePixelRatioF() != m_surface.devicePixelRatio()) {
        syncSurface();
        Surface_Resize();
    }
    return QWidget::event(event);
}

void NumberLED::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QImage &image = m_surface.image();
    painter.drawImage(QRectF(rect()), image, QRectF(image.rect()));
}

void NumberLED::resizeEvent(QResizeEvent *) {
    syncSurface();
    Surface_Resize();
}

void NumberLED::mousePressEvent(QMouseEvent *event) {
    m_afterDoubleClick = false;
    qint16 button = ButtonState(event->button());
    qint16 shift = ShiftState(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    RaiseEvent([&] { emit MouseDown(button, shift, x, y); });
}

void NumberLED::mouseReleaseEvent(QMouseEvent *event) {
    qint16 button = ButtonState(event->button());
    qint16 shift = ShiftState(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    RaiseEvent([&] { emit MouseUp(button, shift, x, y); });
    const bool click = event->button() == Qt::LeftButton && !m_afterDoubleClick &&
                       rect().contains(event->position().toPoint());
    m_afterDoubleClick = false;
    if (click)
        RaiseEvent([&] { emit Click(); });
}

void NumberLED::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second press of a double click has raised MouseDown already; its
    // release raises no second Click.
    if (event->button() != Qt::LeftButton)
        return;
    m_afterDoubleClick = true;
    RaiseEvent([&] { emit DblClick(); });
}

void NumberLED::mouseMoveEvent(QMouseEvent *event) {
    qint16 button = ButtonState(event->buttons());
    qint16 shift = ShiftState(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    RaiseEvent([&] { emit MouseMove(button, shift, x, y); });
}

void NumberLED::keyPressEvent(QKeyEvent *event) {
    qint16 keyCode = VirtualKeyCode(event->key(), event->modifiers());
    qint16 shift = ShiftState(event->modifiers());
    RaiseEvent([&] { emit KeyDown(keyCode, shift); });
    qint16 keyAscii = KeyAsciiOf(event->text());
    if (keyAscii != 0)
        RaiseEvent([&] { emit KeyPress(keyAscii); });
}

void NumberLED::keyReleaseEvent(QKeyEvent *event) {
    // Auto-repeat repeats KeyDown only; the key goes up once.
    if (event->isAutoRepeat())
        return;
    qint16 keyCode = VirtualKeyCode(event->key(), event->modifiers());
    qint16 shift = ShiftState(event->modifiers());
    RaiseEvent([&] { emit KeyUp(keyCode, shift); });
}

} // namespace Tarvelink
