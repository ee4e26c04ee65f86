#include "numberled_p.h"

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

NumberLED::NumberLED(QWidget *parent) : QWidget(parent), d(new NumberLEDPrivate) {
    d->m_surface.setForeColor(SurfaceColorWhenCreated);
    d->m_surface.setFillColor(SurfaceColorWhenCreated);
    d->m_surface.setBackColor(SystemColor(COLOR_MENUTEXT));
    // Until the first redraw the surface is its background colour alone.
    d->m_surface.Clear();
    d->m_surface.setRefreshHandler([this] { update(); });
    d->m_timFlash.setInterval(FlashIntervalWhenCreated);
    d->m_timClock.setInterval(ClockInterval);
    connect(&d->m_timFlash, &SendTimer::Timer, this, &NumberLED::timFlash_Timer);
    connect(&d->m_timClock, &SendTimer::Timer, this, &NumberLED::timClock_Timer);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    InitProperties();
    // 4800 x 1035 twips at 15 twips a pixel. The cells are laid out and
    // drawn by the first Resize, after the defaults or a load.
    resize(320, 69);
    syncSurface();
}

NumberLED::~NumberLED() = default;

void NumberLED::InitProperties() {
    d->m_props = LedProperties();
    d->m_fonts.assign(1, std::make_shared<QFont>(font()));
}

void NumberLED::notify(const QString &name) {
    emit propertyChanged(name);
}

void NumberLED::redraw() {
    RedrawControl(d->m_props.LedOnColor);
}

void NumberLED::setRunMode(bool running) {
    d->m_runMode = running;
}

bool NumberLED::runMode() const {
    return d->m_runMode;
}

QImage NumberLED::picture() const {
    return d->m_surface.image();
}

bool NumberLED::clockRunning() const {
    return d->m_timClock.enabled();
}

bool NumberLED::flashRunning() const {
    return d->m_timFlash.enabled();
}

void NumberLED::Refresh() {
    redraw();
}

void NumberLED::RunClock(bool mode) {
    d->m_timClock.setEnabled(mode);
}

LedStyle NumberLEDPrivate::style() const {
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

CellLayout NumberLEDPrivate::cellLayout() const {
    return {m_props.Mode,       m_props.TimePatten, m_props.LEDBitNum,
            m_props.LedSize,    m_props.LedPosX,    m_props.LedPosY,
            m_props.AdjustMode, m_props.HSpace,     m_props.PlusMinuMode};
}

void NumberLED::Surface_Resize() {
    // The state before any property is set or loaded draws nothing.
    if (d->m_props.LEDBitNum == 0)
        return;
    IgnoreFailure([&] { d->m_cells = LayoutCells(d->cellLayout()); });
    IgnoreFailure([&] { RedrawControl(d->m_props.LedOnColor); });
}

void NumberLED::RedrawControl(WinColor color) {
    d->m_surface.Clear();
    d->m_litColor = color;
    if (d->m_props.Mode == 0) {
        // The date first, then the time, each read once.
        const QDate date = d->m_clock.date();
        const QTime time = d->m_clock.time();
        d->m_props.AlphaText = FormatClockText(d->m_props.TimePatten, date, time);
    } else if (d->m_props.Mode == 1)
        d->m_props.AlphaText =
            FormatNumberText(d->m_props.Value, d->m_props.DecimalNum, d->m_props.LeadingZeros,
                             d->m_props.PlusMinuMode, int(d->m_cells.size()));
    DrawTextRow(d->m_surface, d->m_cells, d->m_props.AlphaText, d->style());
    DrawCaptions();
    DrawFrame(d->m_props.InLineStyle, d->m_props.OutLineStyle);
    d->m_surface.Refresh();
}

void NumberLED::DrawCaptions() {
    const qint32 count = std::min(d->m_props.CaptionNum, qint32(d->m_captions.size()));
    for (qint32 i = 0; i < count; ++i) {
        const CaptionPtr caption = d->captionEntry(i);
        // A caption naming no font is drawn in font 0 rather than lost.
        const qint32 id = caption->FontID();
        const bool known = id >= 0 && size_t(id) < d->m_fonts.size();
        if (d->m_fonts.empty())
            d->m_fonts.resize(1);
        d->m_surface.setForeColor(caption->Color());
        d->m_surface.setFont(*d->fontEntry(known ? id : 0));
        d->m_surface.Print(caption->Text(), caption->X(), caption->Y());
    }
}

void NumberLED::DrawFrame(qint32 inLineStyle, qint32 outLineStyle) {
    const QSize size = d->m_surface.size();
    d->m_surface.setPenVisible(false);
    d->m_surface.setPenWidth(1);
    const FrameColors colors{d->m_props.BorderColor, d->m_props.BorderLight,
                             d->m_props.BorderShadow};
    for (const FramePiece &piece :
         FramePolygons(size.width(), size.height(), d->m_props.OutLineWidth, d->m_props.BorderWidth,
                       d->m_props.InLineWidth, inLineStyle, outLineStyle, colors)) {
        d->m_surface.setFillColor(piece.color);
        d->m_surface.Polygon(piece.points.data(), int(piece.points.size()));
    }
    d->m_surface.setPenVisible(true);
}

void NumberLED::timFlash_Timer() {
    d->m_flashColor =
        d->m_flashColor == d->m_props.LedOnColor ? d->m_props.LedOffColor : d->m_props.LedOnColor;
    IgnoreFailure([&] { RedrawControl(d->m_flashColor); });
}

void NumberLED::timClock_Timer() {
    IgnoreFailure([&] { RedrawControl(d->m_props.LedOnColor); });
}

// The keys of the property bag in the order they are saved. Each entry's
// default is what a new instance holds, and its type is the form the bag
// keeps; the font and caption keys go between these and PointerEntries.

void NumberLED::syncSurface() {
    d->m_surface.setDevicePixelRatio(devicePixelRatioF());
    d->m_surface.resize(size());
}

bool NumberLED::event(QEvent *event) {
    // Moving to a screen of another pixel ratio redraws at its resolution.
    if (event->type() == QEvent::ScreenChangeInternal &&
        devicePixelRatioF() != d->m_surface.devicePixelRatio()) {
        syncSurface();
        Surface_Resize();
    }
    return QWidget::event(event);
}

void NumberLED::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QImage &image = d->m_surface.image();
    painter.drawImage(QRectF(rect()), image, QRectF(image.rect()));
}

void NumberLED::resizeEvent(QResizeEvent *) {
    syncSurface();
    Surface_Resize();
}

void NumberLED::mousePressEvent(QMouseEvent *event) {
    d->m_afterDoubleClick = false;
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
    const bool click = event->button() == Qt::LeftButton && !d->m_afterDoubleClick &&
                       rect().contains(event->position().toPoint());
    d->m_afterDoubleClick = false;
    if (click)
        RaiseEvent([&] { emit Click(); });
}

void NumberLED::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second press of a double click has raised MouseDown already; its
    // release raises no second Click.
    if (event->button() != Qt::LeftButton)
        return;
    d->m_afterDoubleClick = true;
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
