#include "numberled.h"

#include "ansi.h"
#include "digitrow.h"
#include "displaytext.h"
#include "errors.h"
#include "ledevents.h"

#include <QDebug>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <utility>

namespace Tarvelink {

namespace {

constexpr int FlashIntervalWhenCreated = 500;
constexpr int ClockInterval = 800;
constexpr WinColor SurfaceColorWhenCreated = 0x0000FF;
constexpr qint16 CustomPointer = 99;

// Writes that never report an error run each step through this: a failed
// notification, timer, relayout or redraw does not stop the next step.
template <class Step> void IgnoreFailure(Step step) {
    try {
        step();
    } catch (const std::exception &) {
    }
}

// The host's event code may fail in any way; the control swallows it.
template <class Emit> void RaiseEvent(Emit emitEvent) {
    try {
        emitEvent();
    } catch (...) {
    }
}

Qt::CursorShape PointerShape(qint16 pointer) {
    static constexpr std::array<Qt::CursorShape, 16> shapes{
        Qt::ArrowCursor,        Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::PointingHandCursor, Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor,    Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor,    Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor};
    return shapes[size_t(pointer)];
}

bool PointerAccepted(qint16 pointer) {
    return (pointer >= 0 && pointer <= 15) || pointer == CustomPointer;
}

template <class T> QVariant Bag(T value) {
    return QVariant::fromValue(value);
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
    m_mode = 2;
    m_timePatten = 0;
    m_decimalNum = 1;
    m_ledBitNum = 7;
    m_value = 0;
    m_ledOffColor = 0xFF0000;
    m_ledOnColor = 0x00FFFF;
    m_ledType = 1;
    m_italic = false;
    m_alphaText = QStringLiteral("qelvora");
    m_flashEnabled = false;
    m_leadingZeros = false;
    m_plusMinuMode = 0;
    m_adjustMode = 1;
    m_ledSize = 60;
    m_ledPosX = 10;
    m_ledPosY = 10;
    m_segmentWidth = 8;
    m_segmentSeparation = 2;
    m_hSpace = 14;
    m_decimalSize = 10;
    m_decimalPosX = 0;
    m_decimalPosY = 0;
    m_italicAngle = 86;
    m_borderWidth = 1;
    m_borderColor = 0x8000000F;
    m_borderLight = 0xFFFFFF;
    m_borderShadow = 0x80000010;
    m_inLineStyle = 2;
    m_outLineStyle = 1;
    m_outLineWidth = 2;
    m_inLineWidth = 3;
    m_fontNum = 1;
    m_captionNum = 0;
    m_fonts.assign(1, std::make_shared<QFont>(font()));
}

void NumberLED::notify(const QString &name) {
    emit propertyChanged(name);
}

void NumberLED::setMode(qint32 mode) {
    if (mode < 0 || mode > 2 || mode == m_mode)
        return;
    m_mode = mode;
    IgnoreFailure([&] { notify(QStringLiteral("Mode")); });
    IgnoreFailure([&] {
        if (mode != 0)
            m_timClock.setEnabled(false);
        else if (m_runMode)
            m_timClock.setEnabled(true);
    });
    Surface_Resize();
}

void NumberLED::setTimePatten(qint32 timePatten) {
    if (m_mode != 0 || timePatten == m_timePatten)
        return;
    m_timePatten = timePatten;
    IgnoreFailure([&] { notify(QStringLiteral("TimePatten")); });
    Surface_Resize();
}

void NumberLED::setValue(float value) {
    if (m_mode != 1 || value == m_value)
        return;
    m_value = value;
    IgnoreFailure([&] { notify(QStringLiteral("Value")); });
    // While flashing, the next tick shows the new value in its own phase.
    if (!(m_flashEnabled && m_runMode))
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setAlphaText(const QString &text) {
    if (m_mode != 2 || text == m_alphaText)
        return;
    m_alphaText = text;
    IgnoreFailure([&] { notify(QStringLiteral("AlphaText")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setLEDBitNum(qint32 count) {
    if (m_mode == 0 || count < 1 || count > MaxCellCount || count == m_ledBitNum)
        return;
    m_ledBitNum = count;
    IgnoreFailure([&] { notify(QStringLiteral("LEDBitNum")); });
    if (m_decimalNum >= count)
        m_decimalNum = count - 1;
    Surface_Resize();
}

void NumberLED::setDecimalNum(qint32 count) {
    if (count < 0 || count == m_decimalNum)
        return;
    m_decimalNum = count >= m_ledBitNum ? m_ledBitNum - 1 : count;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalNum")); });
    if (m_mode == 1)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setLeadingZeros(bool on) {
    m_leadingZeros = on;
    IgnoreFailure([&] { notify(QStringLiteral("LeadingZeros")); });
    if (m_mode == 1)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setPlusMinuMode(qint32 mode) {
    m_plusMinuMode = mode;
    IgnoreFailure([&] { notify(QStringLiteral("PlusMinuMode")); });
    Surface_Resize();
}

void NumberLED::setLedOnColor(WinColor color) {
    if (color == m_ledOnColor)
        return;
    m_ledOnColor = color;
    IgnoreFailure([&] { notify(QStringLiteral("LedOnColor")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setLedOffColor(WinColor color) {
    if (color == m_ledOffColor)
        return;
    m_ledOffColor = color;
    IgnoreFailure([&] { notify(QStringLiteral("LedOffColor")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setFlashEnabled(bool on) {
    m_flashEnabled = on;
    IgnoreFailure([&] { notify(QStringLiteral("FlashEnabled")); });
    if (m_runMode)
        IgnoreFailure([&] { m_timFlash.setEnabled(on); });
}

void NumberLED::setFlashRate(qint32 ms) {
    if (ms < 0)
        return;
    // A refused interval leaves the old one in force; the host still hears.
    IgnoreFailure([&] { m_timFlash.setInterval(ms); });
    IgnoreFailure([&] { notify(QStringLiteral("FlashRate")); });
}

void NumberLED::setLedType(qint32 type) {
    if (type < 0 || type > 1 || type == m_ledType)
        return;
    m_ledType = type;
    IgnoreFailure([&] { notify(QStringLiteral("LedType")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setItalic(bool on) {
    // Bevels never slant. A loaded style other than 0 or 1 draws as bevels
    // but does not refuse the write.
    if (m_ledType == 1 || on == m_italic)
        return;
    m_italic = on;
    IgnoreFailure([&] { notify(QStringLiteral("Italic")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setItalicAngle(qint32 degrees) {
    m_italicAngle = degrees;
    IgnoreFailure([&] { notify(QStringLiteral("ItalicAngle")); });
    if (m_adjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setAdjustMode(qint32 mode) {
    if (mode < 0 || mode > 1)
        return;
    m_adjustMode = mode;
    IgnoreFailure([&] { notify(QStringLiteral("AdjustMode")); });
    Surface_Resize();
}

void NumberLED::setLedSize(qint32 size) {
    m_ledSize = size;
    IgnoreFailure([&] { notify(QStringLiteral("LedSize")); });
    Surface_Resize();
}

void NumberLED::setLedPosX(qint32 x) {
    m_ledPosX = x;
    IgnoreFailure([&] { notify(QStringLiteral("LedPosX")); });
    Surface_Resize();
}

void NumberLED::setLedPosY(qint32 y) {
    m_ledPosY = y;
    IgnoreFailure([&] { notify(QStringLiteral("LedPosY")); });
    Surface_Resize();
}

void NumberLED::setHSpace(qint32 space) {
    if (space < 0)
        return;
    m_hSpace = space;
    IgnoreFailure([&] { notify(QStringLiteral("HSpace")); });
    if (m_adjustMode != 0)
        Surface_Resize();
}

void NumberLED::setSegmentWidth(qint32 width) {
    m_segmentWidth = width;
    IgnoreFailure([&] { notify(QStringLiteral("SegmentWidth")); });
    if (m_adjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setSegmentSeparation(qint32 separation) {
    m_segmentSeparation = separation;
    IgnoreFailure([&] { notify(QStringLiteral("SegmentSeparation")); });
    if (m_adjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setDecimalSize(qint32 size) {
    if (size < 0)
        return;
    m_decimalSize = size;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalSize")); });
    if (m_adjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setDecimalPosX(qint32 x) {
    m_decimalPosX = x;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalPosX")); });
    if (m_adjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setDecimalPosY(qint32 y) {
    m_decimalPosY = y;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalPosY")); });
    if (m_adjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setBorderWidth(qint32 width) {
    if (width < 0)
        return;
    m_borderWidth = width;
    notify(QStringLiteral("BorderWidth"));
    redraw();
}

void NumberLED::setBorderColor(WinColor color) {
    m_borderColor = color;
    notify(QStringLiteral("BorderColor"));
    redraw();
}

void NumberLED::setBorderLight(WinColor color) {
    m_borderLight = color;
    notify(QStringLiteral("BorderLight"));
    redraw();
}

void NumberLED::setBorderShadow(WinColor color) {
    m_borderShadow = color;
    notify(QStringLiteral("BorderShadow"));
    redraw();
}

void NumberLED::setOutLineStyle(qint32 style) {
    if (style != 1 && style != 2)
        return;
    m_outLineStyle = style;
    notify(QStringLiteral("OutLineStyle"));
    redraw();
}

void NumberLED::setInLineStyle(qint32 style) {
    if (style != 1 && style != 2)
        return;
    m_inLineStyle = style;
    notify(QStringLiteral("InLineStyle"));
    redraw();
}

void NumberLED::setOutLineWidth(qint32 width) {
    if (width < 0)
        return;
    m_outLineWidth = width;
    notify(QStringLiteral("OutLineWidth"));
    redraw();
}

void NumberLED::setInLineWidth(qint32 width) {
    if (width < 0)
        return;
    m_inLineWidth = width;
    notify(QStringLiteral("InLineWidth"));
    redraw();
}

void NumberLED::setFontNum(qint32 count) {
    if (count > MaxListSize)
        throw Error(QStringLiteral("Out of memory"));
    if (count > 0) {
        // A negative count stands for no fonts at all.
        const qint32 from = std::max(m_fontNum, 0);
        m_fonts.resize(size_t(count));
        for (qint32 i = from; i < count; ++i)
            m_fonts[size_t(i)] = std::make_shared<QFont>(font());
    } else {
        const qint32 held = std::min(m_fontNum, qint32(m_fonts.size()));
        for (qint32 i = 0; i < held; ++i)
            m_fonts[size_t(i)].reset();
    }
    m_fontNum = count;
    notify(QStringLiteral("FontNum"));
    redraw();
}

void NumberLED::setCaptionNum(qint32 count) {
    if (count > MaxListSize)
        throw Error(QStringLiteral("Out of memory"));
    if (count > 0) {
        m_captions.resize(size_t(count));
    } else {
        const qint32 held = std::min(m_captionNum, qint32(m_captions.size()));
        for (qint32 i = 0; i < held; ++i)
            m_captions[size_t(i)].reset();
    }
    m_captionNum = count;
    notify(QStringLiteral("CaptionNum"));
    redraw();
}

FontPtr NumberLED::fontEntry(qint32 index) {
    FontPtr &entry = m_fonts[size_t(index)];
    if (!entry)
        entry = std::make_shared<QFont>();
    return entry;
}

CaptionPtr NumberLED::captionEntry(qint32 index) {
    CaptionPtr &entry = m_captions[size_t(index)];
    if (!entry)
        entry = std::make_shared<Tarvelink::Caption>();
    return entry;
}

FontPtr NumberLED::Font(qint32 index) {
    if (index < 0 || index >= m_fontNum || size_t(index) >= m_fonts.size())
        return nullptr;
    return fontEntry(index);
}

void NumberLED::setFont(qint32 index, FontPtr font) {
    if (index < 0 || index >= m_fontNum)
        return;
    m_fonts[size_t(index)] = std::move(font);
    notify(QStringLiteral("Font") + QString::number(index));
    redraw();
}

CaptionPtr NumberLED::Caption(qint32 index) {
    if (index < 0 || size_t(index) >= m_captions.size())
        throw Error(QStringLiteral("Subscript out of range"));
    return captionEntry(index);
}

void NumberLED::setCaption(qint32 index, CaptionPtr caption) {
    if (index < 0 || index >= m_captionNum)
        return;
    m_captions[size_t(index)] = std::move(caption);
    notify(QStringLiteral("Caption"));
    redraw();
}

void NumberLED::setBackColor(WinColor color) {
    m_surface.setBackColor(color);
    IgnoreFailure([&] { notify(QStringLiteral("BackColor")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setBackPicture(const QPixmap &picture) {
    m_surface.setBackPicture(picture.toImage());
    IgnoreFailure([&] { notify(QStringLiteral("BackPicture")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setEnabled(bool on) {
    QWidget::setEnabled(on);
    IgnoreFailure([&] { notify(QStringLiteral("Enabled")); });
}

void NumberLED::setMouseIcon(const QPixmap &icon) {
    m_mouseIcon = icon;
    applyCursor(m_mousePointer);
    notify(QStringLiteral("MouseIcon"));
}

void NumberLED::setMousePointer(qint32 pointer) {
    if (pointer < std::numeric_limits<qint16>::min() ||
        pointer > std::numeric_limits<qint16>::max())
        throw OverflowError();
    applyCursor(qint16(pointer));
    m_mousePointer = qint16(pointer);
    notify(QStringLiteral("MousePointer"));
}

template <class T, class Setter>
void NumberLED::writeFromMetaObject(const char *name, const T &value, Setter set) {
    try {
        (this->*set)(value);
    } catch (const std::exception &error) {
        qWarning().nospace() << "NumberLED::" << name << ": " << QVariant::fromValue(value)
                             << " refused (" << error.what() << "), keeping " << property(name);
    }
}

void NumberLED::metaBorderWidth(qint32 width) {
    writeFromMetaObject("BorderWidth", width, &NumberLED::setBorderWidth);
}

void NumberLED::metaBorderColor(WinColor color) {
    writeFromMetaObject("BorderColor", color, &NumberLED::setBorderColor);
}

void NumberLED::metaBorderLight(WinColor color) {
    writeFromMetaObject("BorderLight", color, &NumberLED::setBorderLight);
}

void NumberLED::metaBorderShadow(WinColor color) {
    writeFromMetaObject("BorderShadow", color, &NumberLED::setBorderShadow);
}

void NumberLED::metaOutLineStyle(qint32 style) {
    writeFromMetaObject("OutLineStyle", style, &NumberLED::setOutLineStyle);
}

void NumberLED::metaInLineStyle(qint32 style) {
    writeFromMetaObject("InLineStyle", style, &NumberLED::setInLineStyle);
}

void NumberLED::metaOutLineWidth(qint32 width) {
    writeFromMetaObject("OutLineWidth", width, &NumberLED::setOutLineWidth);
}

void NumberLED::metaInLineWidth(qint32 width) {
    writeFromMetaObject("InLineWidth", width, &NumberLED::setInLineWidth);
}

void NumberLED::metaFontNum(qint32 count) {
    writeFromMetaObject("FontNum", count, &NumberLED::setFontNum);
}

void NumberLED::metaCaptionNum(qint32 count) {
    writeFromMetaObject("CaptionNum", count, &NumberLED::setCaptionNum);
}

void NumberLED::metaMouseIcon(const QPixmap &icon) {
    writeFromMetaObject("MouseIcon", icon, &NumberLED::setMouseIcon);
}

void NumberLED::metaMousePointer(qint32 pointer) {
    writeFromMetaObject("MousePointer", pointer, &NumberLED::setMousePointer);
}

void NumberLED::applyCursor(qint16 pointer) {
    if (!PointerAccepted(pointer))
        throw Error(QStringLiteral("Invalid property value"));
    if (pointer == 0 || (pointer == CustomPointer && m_mouseIcon.isNull()))
        unsetCursor();
    else if (pointer == CustomPointer)
        setCursor(QCursor(m_mouseIcon));
    else
        setCursor(PointerShape(pointer));
}

void NumberLED::Refresh() {
    redraw();
}

void NumberLED::RunClock(bool mode) {
    m_timClock.setEnabled(mode);
}

LedStyle NumberLED::style() const {
    LedStyle style;
    style.Mode = m_mode;
    style.LedType = m_ledType;
    style.Italic = m_italic;
    style.AdjustMode = m_adjustMode;
    style.SegmentWidth = m_segmentWidth;
    style.SegmentSeparation = m_segmentSeparation;
    style.ItalicAngle = m_italicAngle;
    style.HSpace = m_hSpace;
    style.DecimalSize = m_decimalSize;
    style.DecimalPosX = m_decimalPosX;
    style.DecimalPosY = m_decimalPosY;
    style.LedPosX = m_ledPosX;
    style.LedPosY = m_ledPosY;
    style.PlusMinuMode = m_plusMinuMode;
    style.Value = m_value;
    style.LedOffColor = m_ledOffColor;
    style.LitColor = m_litColor;
    return style;
}

CellLayout NumberLED::cellLayout() const {
    return {m_mode,    m_timePatten, m_ledBitNum, m_ledSize,     m_ledPosX,
            m_ledPosY, m_adjustMode, m_hSpace,    m_plusMinuMode};
}

void NumberLED::Surface_Resize() {
    // The state before any property is set or loaded draws nothing.
    if (m_ledBitNum == 0)
        return;
    IgnoreFailure([&] { m_cells = LayoutCells(cellLayout()); });
    IgnoreFailure([&] { RedrawControl(m_ledOnColor); });
}

void NumberLED::RedrawControl(WinColor color) {
    m_surface.Clear();
    m_litColor = color;
    if (m_mode == 0) {
        // The date first, then the time, each read once.
        const QDate date = m_clock.date();
        const QTime time = m_clock.time();
        m_alphaText = FormatClockText(m_timePatten, date, time);
    } else if (m_mode == 1)
        m_alphaText = FormatNumberText(m_value, m_decimalNum, m_leadingZeros, m_plusMinuMode,
                                       int(m_cells.size()));
    DrawTextRow(m_surface, m_cells, m_alphaText, style());
    DrawCaptions();
    DrawFrame(m_inLineStyle, m_outLineStyle);
    m_surface.Refresh();
}

void NumberLED::DrawCaptions() {
    const qint32 count = std::min(m_captionNum, qint32(m_captions.size()));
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
    const FrameColors colors{m_borderColor, m_borderLight, m_borderShadow};
    for (const FramePiece &piece :
         FramePolygons(size.width(), size.height(), m_outLineWidth, m_borderWidth, m_inLineWidth,
                       inLineStyle, outLineStyle, colors)) {
        m_surface.setFillColor(piece.color);
        m_surface.Polygon(piece.points.data(), int(piece.points.size()));
    }
    m_surface.setPenVisible(true);
}

void NumberLED::timFlash_Timer() {
    m_flashColor = m_flashColor == m_ledOnColor ? m_ledOffColor : m_ledOnColor;
    IgnoreFailure([&] { RedrawControl(m_flashColor); });
}

void NumberLED::timClock_Timer() {
    IgnoreFailure([&] { RedrawControl(m_ledOnColor); });
}

void NumberLED::Save(PropertyBag &bag) {
    const auto put = [&](const QString &key, const QVariant &value, const QVariant &byDefault) {
        IgnoreFailure([&] { bag.WriteProperty(key, value, byDefault); });
    };
    put(QStringLiteral("BackPicture"), m_surface.backPicture(), QImage());
    put(QStringLiteral("BackColor"), Bag(m_surface.backColor()), Bag(WinColor(0)));
    put(QStringLiteral("Enabled"), Bag(Enabled()), Bag(true));
    put(QStringLiteral("Mode"), Bag(m_mode), Bag(qint32(2)));
    put(QStringLiteral("TimePatten"), Bag(m_timePatten), Bag(qint32(0)));
    put(QStringLiteral("DecimalNum"), Bag(m_decimalNum), Bag(qint32(1)));
    put(QStringLiteral("LEDBitNum"), Bag(m_ledBitNum), Bag(qint32(7)));
    put(QStringLiteral("Value"), Bag(m_value), Bag(0.0f));
    put(QStringLiteral("Italic"), Bag(m_italic), Bag(false));
    put(QStringLiteral("LedType"), Bag(m_ledType), Bag(qint32(1)));
    put(QStringLiteral("LedOffColor"), Bag(m_ledOffColor), Bag(WinColor(0xFF0000)));
    put(QStringLiteral("LedOnColor"), Bag(m_ledOnColor), Bag(WinColor(0x00FFFF)));
    put(QStringLiteral("AlphaText"), Bag(m_alphaText), Bag(QStringLiteral("qelvora")));
    put(QStringLiteral("FlashRate"), Bag(qint32(m_timFlash.interval())), Bag(qint32(500)));
    put(QStringLiteral("FlashEnabled"), Bag(m_flashEnabled), Bag(false));
    put(QStringLiteral("LeadingZeros"), Bag(m_leadingZeros), Bag(false));
    put(QStringLiteral("PlusMinuMode"), Bag(m_plusMinuMode), Bag(qint32(0)));
    put(QStringLiteral("AdjustMode"), Bag(m_adjustMode), Bag(qint32(1)));
    put(QStringLiteral("LedSize"), Bag(m_ledSize), Bag(qint32(60)));
    put(QStringLiteral("LedPosX"), Bag(m_ledPosX), Bag(qint32(10)));
    put(QStringLiteral("LedPosY"), Bag(m_ledPosY), Bag(qint32(10)));
    put(QStringLiteral("SegmentWidth"), Bag(m_segmentWidth), Bag(qint32(8)));
    put(QStringLiteral("SegmentSeparation"), Bag(m_segmentSeparation), Bag(qint32(2)));
    put(QStringLiteral("HSpace"), Bag(m_hSpace), Bag(qint32(14)));
    put(QStringLiteral("DecimalSize"), Bag(m_decimalSize), Bag(qint32(10)));
    put(QStringLiteral("DecimalPosX"), Bag(m_decimalPosX), Bag(qint32(0)));
    put(QStringLiteral("DecimalPosY"), Bag(m_decimalPosY), Bag(qint32(0)));
    put(QStringLiteral("ItalicAngle"), Bag(m_italicAngle), Bag(qint32(86)));
    put(QStringLiteral("BorderWidth"), Bag(m_borderWidth), Bag(qint32(1)));
    put(QStringLiteral("BorderColor"), Bag(m_borderColor), Bag(WinColor(0x8000000F)));
    put(QStringLiteral("BorderLight"), Bag(m_borderLight), Bag(WinColor(0xFFFFFF)));
    put(QStringLiteral("BorderShadow"), Bag(m_borderShadow), Bag(WinColor(0x80000010)));
    put(QStringLiteral("InLineStyle"), Bag(m_inLineStyle), Bag(qint32(2)));
    put(QStringLiteral("OutLineStyle"), Bag(m_outLineStyle), Bag(qint32(1)));
    put(QStringLiteral("OutLineWidth"), Bag(m_outLineWidth), Bag(qint32(2)));
    put(QStringLiteral("InLineWidth"), Bag(m_inLineWidth), Bag(qint32(3)));
    put(QStringLiteral("FontNum"), Bag(m_fontNum), Bag(qint32(1)));
    put(QStringLiteral("CaptionNum"), Bag(m_captionNum), Bag(qint32(0)));
    const QFont ambient = font();
    for (qint32 i = 0; i < m_fontNum && size_t(i) < m_fonts.size(); ++i)
        put(QStringLiteral("Font") + QString::number(i), *fontEntry(i), ambient);
    for (qint32 i = 0; i < m_captionNum && size_t(i) < m_captions.size(); ++i) {
        const CaptionPtr caption = captionEntry(i);
        const QString n = QString::number(i);
        put(QStringLiteral("CaptionText") + n, caption->Text(), QString());
        put(QStringLiteral("CaptionFontID") + n, Bag(caption->FontID()), Bag(qint32(0)));
        put(QStringLiteral("CaptionX") + n, Bag(caption->X()), Bag(0.0f));
        put(QStringLiteral("CaptionY") + n, Bag(caption->Y()), Bag(0.0f));
        put(QStringLiteral("CaptionColor") + n, Bag(caption->Color()), Bag(WinColor(0)));
    }
    put(QStringLiteral("MouseIcon"), m_mouseIcon.toImage(), QImage());
    put(QStringLiteral("MousePointer"), Bag(m_mousePointer), Bag(qint16(0)));
}

void NumberLED::Load(PropertyBag &bag) {
    const auto read = [&](const QString &key, auto byDefault) {
        return bag.ReadProperty(key, Bag(byDefault)).template value<decltype(byDefault)>();
    };

    IgnoreFailure([&] { m_surface.setBackPicture(read(QStringLiteral("BackPicture"), QImage())); });
    IgnoreFailure([&] { m_surface.setBackColor(read(QStringLiteral("BackColor"), WinColor(0))); });
    IgnoreFailure([&] { QWidget::setEnabled(read(QStringLiteral("Enabled"), true)); });

    // Each read is its own step: one that fails leaves its field as it was.
    const auto field = [&](const QString &key, auto &member, auto byDefault) {
        IgnoreFailure([&] { member = read(key, byDefault); });
    };
    field(QStringLiteral("Mode"), m_mode, qint32(2));
    field(QStringLiteral("TimePatten"), m_timePatten, qint32(0));
    field(QStringLiteral("DecimalNum"), m_decimalNum, qint32(1));
    // A negative count cannot be laid out and an absurd one would exhaust
    // the memory: such a count is refused like a value that does not convert.
    IgnoreFailure([&] {
        const qint32 count = read(QStringLiteral("LEDBitNum"), qint32(7));
        if (count >= 0 && count <= MaxCellCount)
            m_ledBitNum = count;
    });
    field(QStringLiteral("Value"), m_value, 0.0f);
    field(QStringLiteral("Italic"), m_italic, false);
    field(QStringLiteral("LedType"), m_ledType, qint32(1));
    field(QStringLiteral("LedOffColor"), m_ledOffColor, WinColor(0xFF0000));
    field(QStringLiteral("LedOnColor"), m_ledOnColor, WinColor(0x00FFFF));
    field(QStringLiteral("AlphaText"), m_alphaText, QStringLiteral("qelvora"));
    IgnoreFailure([&] { m_timFlash.setInterval(read(QStringLiteral("FlashRate"), qint32(500))); });
    field(QStringLiteral("FlashEnabled"), m_flashEnabled, false);
    field(QStringLiteral("LeadingZeros"), m_leadingZeros, false);
    field(QStringLiteral("PlusMinuMode"), m_plusMinuMode, qint32(0));
    field(QStringLiteral("AdjustMode"), m_adjustMode, qint32(1));
    field(QStringLiteral("LedSize"), m_ledSize, qint32(60));
    field(QStringLiteral("LedPosX"), m_ledPosX, qint32(10));
    field(QStringLiteral("LedPosY"), m_ledPosY, qint32(10));
    field(QStringLiteral("SegmentWidth"), m_segmentWidth, qint32(8));
    field(QStringLiteral("SegmentSeparation"), m_segmentSeparation, qint32(2));
    field(QStringLiteral("HSpace"), m_hSpace, qint32(14));
    field(QStringLiteral("DecimalSize"), m_decimalSize, qint32(10));
    field(QStringLiteral("DecimalPosX"), m_decimalPosX, qint32(0));
    field(QStringLiteral("DecimalPosY"), m_decimalPosY, qint32(0));
    field(QStringLiteral("ItalicAngle"), m_italicAngle, qint32(86));
    field(QStringLiteral("BorderWidth"), m_borderWidth, qint32(1));
    field(QStringLiteral("BorderColor"), m_borderColor, WinColor(0x8000000F));
    field(QStringLiteral("BorderLight"), m_borderLight, WinColor(0xFFFFFF));
    field(QStringLiteral("BorderShadow"), m_borderShadow, WinColor(0x80000010));
    field(QStringLiteral("InLineStyle"), m_inLineStyle, qint32(2));
    field(QStringLiteral("OutLineStyle"), m_outLineStyle, qint32(1));
    field(QStringLiteral("OutLineWidth"), m_outLineWidth, qint32(2));
    field(QStringLiteral("InLineWidth"), m_inLineWidth, qint32(3));

    IgnoreFailure(
        [&] { m_mouseIcon = QPixmap::fromImage(read(QStringLiteral("MouseIcon"), QImage())); });
    IgnoreFailure([&] {
        const qint16 pointer = read(QStringLiteral("MousePointer"), qint16(0));
        applyCursor(pointer);
        m_mousePointer = pointer;
    });

    loadFonts(bag);
    loadCaptions(bag);

    IgnoreFailure([&] { m_timClock.setEnabled(m_mode == 0 && m_runMode); });
    if (m_runMode)
        IgnoreFailure([&] { m_timFlash.setEnabled(m_flashEnabled); });
    Surface_Resize();
}

void NumberLED::loadFonts(PropertyBag &bag) {
    qint32 count = 0;
    try {
        count = bag.ReadProperty(QStringLiteral("FontNum"), Bag(qint32(1))).value<qint32>();
    } catch (const std::exception &) {
        return;
    }
    // No fonts to size: the count is taken, the entries stay as they are.
    if (count <= 0 || count > MaxListSize) {
        if (count <= 0)
            m_fontNum = count;
        return;
    }
    m_fontNum = count;
    m_fonts.resize(size_t(count));
    const QFont ambient = font();
    for (qint32 i = 0; i < count; ++i) {
        IgnoreFailure([&] {
            const QVariant stored =
                bag.ReadProperty(QStringLiteral("Font") + QString::number(i), ambient);
            m_fonts[size_t(i)] = std::make_shared<QFont>(stored.value<QFont>());
        });
    }
}

void NumberLED::loadCaptions(PropertyBag &bag) {
    qint32 count = 0;
    try {
        count = bag.ReadProperty(QStringLiteral("CaptionNum"), Bag(qint32(0))).value<qint32>();
    } catch (const std::exception &) {
        return;
    }
    if (count > MaxListSize)
        return;
    m_captionNum = count;
    if (count <= 0)
        return;
    m_captions.resize(size_t(count));
    for (qint32 i = 0; i < count; ++i) {
        const CaptionPtr caption = captionEntry(i);
        const QString n = QString::number(i);
        const auto read = [&](const QString &key, auto byDefault) {
            return bag.ReadProperty(key + n, Bag(byDefault)).template value<decltype(byDefault)>();
        };
        IgnoreFailure([&] { caption->setText(read(QStringLiteral("CaptionText"), QString())); });
        IgnoreFailure(
            [&] { caption->setFontID(read(QStringLiteral("CaptionFontID"), qint32(0))); });
        IgnoreFailure([&] { caption->setX(read(QStringLiteral("CaptionX"), 0.0f)); });
        IgnoreFailure([&] { caption->setY(read(QStringLiteral("CaptionY"), 0.0f)); });
        IgnoreFailure(
            [&] { caption->setColor(read(QStringLiteral("CaptionColor"), WinColor(0))); });
    }
}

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
