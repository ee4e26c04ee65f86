#include "numberled.h"

#include "digitrow.h"
#include "displaytext.h"
#include "ledevents.h"
#include "platform/core/ansi.h"
#include "platform/core/errors.h"

#include <QDebug>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <limits>
#include <type_traits>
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
    m_props = LedProperties();
    m_fonts.assign(1, std::make_shared<QFont>(font()));
}

void NumberLED::notify(const QString &name) {
    emit propertyChanged(name);
}

void NumberLED::setMode(qint32 mode) {
    if (mode < 0 || mode > 2 || mode == m_props.Mode)
        return;
    m_props.Mode = mode;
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
    if (m_props.Mode != 0 || timePatten == m_props.TimePatten)
        return;
    m_props.TimePatten = timePatten;
    IgnoreFailure([&] { notify(QStringLiteral("TimePatten")); });
    Surface_Resize();
}

void NumberLED::setValue(float value) {
    if (m_props.Mode != 1 || value == m_props.Value)
        return;
    m_props.Value = value;
    IgnoreFailure([&] { notify(QStringLiteral("Value")); });
    // While flashing, the next tick shows the new value in its own phase.
    if (!(m_props.FlashEnabled && m_runMode))
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setAlphaText(const QString &text) {
    if (m_props.Mode != 2 || text == m_props.AlphaText)
        return;
    m_props.AlphaText = text;
    IgnoreFailure([&] { notify(QStringLiteral("AlphaText")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setLEDBitNum(qint32 count) {
    if (m_props.Mode == 0 || count < 1 || count > MaxCellCount || count == m_props.LEDBitNum)
        return;
    m_props.LEDBitNum = count;
    IgnoreFailure([&] { notify(QStringLiteral("LEDBitNum")); });
    if (m_props.DecimalNum >= count)
        m_props.DecimalNum = count - 1;
    Surface_Resize();
}

void NumberLED::setDecimalNum(qint32 count) {
    if (count < 0 || count == m_props.DecimalNum)
        return;
    m_props.DecimalNum = count >= m_props.LEDBitNum ? m_props.LEDBitNum - 1 : count;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalNum")); });
    if (m_props.Mode == 1)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setLeadingZeros(bool on) {
    m_props.LeadingZeros = on;
    IgnoreFailure([&] { notify(QStringLiteral("LeadingZeros")); });
    if (m_props.Mode == 1)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setPlusMinuMode(qint32 mode) {
    m_props.PlusMinuMode = mode;
    IgnoreFailure([&] { notify(QStringLiteral("PlusMinuMode")); });
    Surface_Resize();
}

void NumberLED::setLedOnColor(WinColor color) {
    if (color == m_props.LedOnColor)
        return;
    m_props.LedOnColor = color;
    IgnoreFailure([&] { notify(QStringLiteral("LedOnColor")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setLedOffColor(WinColor color) {
    if (color == m_props.LedOffColor)
        return;
    m_props.LedOffColor = color;
    IgnoreFailure([&] { notify(QStringLiteral("LedOffColor")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setFlashEnabled(bool on) {
    m_props.FlashEnabled = on;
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
    if (type < 0 || type > 1 || type == m_props.LedType)
        return;
    m_props.LedType = type;
    IgnoreFailure([&] { notify(QStringLiteral("LedType")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setItalic(bool on) {
    // Bevels never slant. A loaded style other than 0 or 1 draws as bevels
    // but does not refuse the write.
    if (m_props.LedType == 1 || on == m_props.Italic)
        return;
    m_props.Italic = on;
    IgnoreFailure([&] { notify(QStringLiteral("Italic")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setItalicAngle(qint32 degrees) {
    m_props.ItalicAngle = degrees;
    IgnoreFailure([&] { notify(QStringLiteral("ItalicAngle")); });
    if (m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setAdjustMode(qint32 mode) {
    if (mode < 0 || mode > 1)
        return;
    m_props.AdjustMode = mode;
    IgnoreFailure([&] { notify(QStringLiteral("AdjustMode")); });
    Surface_Resize();
}

void NumberLED::setLedSize(qint32 size) {
    m_props.LedSize = size;
    IgnoreFailure([&] { notify(QStringLiteral("LedSize")); });
    Surface_Resize();
}

void NumberLED::setLedPosX(qint32 x) {
    m_props.LedPosX = x;
    IgnoreFailure([&] { notify(QStringLiteral("LedPosX")); });
    Surface_Resize();
}

void NumberLED::setLedPosY(qint32 y) {
    m_props.LedPosY = y;
    IgnoreFailure([&] { notify(QStringLiteral("LedPosY")); });
    Surface_Resize();
}

void NumberLED::setHSpace(qint32 space) {
    if (space < 0)
        return;
    m_props.HSpace = space;
    IgnoreFailure([&] { notify(QStringLiteral("HSpace")); });
    if (m_props.AdjustMode != 0)
        Surface_Resize();
}

void NumberLED::setSegmentWidth(qint32 width) {
    m_props.SegmentWidth = width;
    IgnoreFailure([&] { notify(QStringLiteral("SegmentWidth")); });
    if (m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setSegmentSeparation(qint32 separation) {
    m_props.SegmentSeparation = separation;
    IgnoreFailure([&] { notify(QStringLiteral("SegmentSeparation")); });
    if (m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setDecimalSize(qint32 size) {
    if (size < 0)
        return;
    m_props.DecimalSize = size;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalSize")); });
    if (m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setDecimalPosX(qint32 x) {
    m_props.DecimalPosX = x;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalPosX")); });
    if (m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setDecimalPosY(qint32 y) {
    m_props.DecimalPosY = y;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalPosY")); });
    if (m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setBorderWidth(qint32 width) {
    if (width < 0)
        return;
    m_props.BorderWidth = width;
    notify(QStringLiteral("BorderWidth"));
    redraw();
}

void NumberLED::setBorderColor(WinColor color) {
    m_props.BorderColor = color;
    notify(QStringLiteral("BorderColor"));
    redraw();
}

void NumberLED::setBorderLight(WinColor color) {
    m_props.BorderLight = color;
    notify(QStringLiteral("BorderLight"));
    redraw();
}

void NumberLED::setBorderShadow(WinColor color) {
    m_props.BorderShadow = color;
    notify(QStringLiteral("BorderShadow"));
    redraw();
}

void NumberLED::setOutLineStyle(qint32 style) {
    if (style != 1 && style != 2)
        return;
    m_props.OutLineStyle = style;
    notify(QStringLiteral("OutLineStyle"));
    redraw();
}

void NumberLED::setInLineStyle(qint32 style) {
    if (style != 1 && style != 2)
        return;
    m_props.InLineStyle = style;
    notify(QStringLiteral("InLineStyle"));
    redraw();
}

void NumberLED::setOutLineWidth(qint32 width) {
    if (width < 0)
        return;
    m_props.OutLineWidth = width;
    notify(QStringLiteral("OutLineWidth"));
    redraw();
}

void NumberLED::setInLineWidth(qint32 width) {
    if (width < 0)
        return;
    m_props.InLineWidth = width;
    notify(QStringLiteral("InLineWidth"));
    redraw();
}

void NumberLED::setFontNum(qint32 count) {
    if (count > MaxListSize)
        throw Error(QStringLiteral("Out of memory"));
    if (count > 0) {
        // A negative count stands for no fonts at all.
        const qint32 from = std::max(m_props.FontNum, 0);
        m_fonts.resize(size_t(count));
        for (qint32 i = from; i < count; ++i)
            m_fonts[size_t(i)] = std::make_shared<QFont>(font());
    } else {
        const qint32 held = std::min(m_props.FontNum, qint32(m_fonts.size()));
        for (qint32 i = 0; i < held; ++i)
            m_fonts[size_t(i)].reset();
    }
    m_props.FontNum = count;
    notify(QStringLiteral("FontNum"));
    redraw();
}

void NumberLED::setCaptionNum(qint32 count) {
    if (count > MaxListSize)
        throw Error(QStringLiteral("Out of memory"));
    if (count > 0) {
        m_captions.resize(size_t(count));
    } else {
        const qint32 held = std::min(m_props.CaptionNum, qint32(m_captions.size()));
        for (qint32 i = 0; i < held; ++i)
            m_captions[size_t(i)].reset();
    }
    m_props.CaptionNum = count;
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
    if (index < 0 || index >= m_props.FontNum || size_t(index) >= m_fonts.size())
        return nullptr;
    return fontEntry(index);
}

void NumberLED::setFont(qint32 index, FontPtr font) {
    if (index < 0 || index >= m_props.FontNum)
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
    if (index < 0 || index >= m_props.CaptionNum)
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
const std::vector<NumberLED::BagEntry> &NumberLED::PropertyEntries() {
    const LedProperties &defaults = LedDefaults();
    const auto field = [](const char *key, auto member) {
        return BagEntry{
            QString::fromLatin1(key), QVariant::fromValue(LedDefaults().*member),
            [member](const NumberLED &led) { return QVariant::fromValue(led.m_props.*member); },
            [member](NumberLED &led, const QVariant &value) {
                using T = std::remove_reference_t<decltype(led.m_props.*member)>;
                led.m_props.*member = value.value<T>();
            }};
    };
    static const std::vector<BagEntry> entries{
        {QStringLiteral("BackPicture"), QImage(),
         [](const NumberLED &led) { return QVariant(led.m_surface.backPicture()); },
         [](NumberLED &led, const QVariant &value) {
             led.m_surface.setBackPicture(value.value<QImage>());
         }},
        {QStringLiteral("BackColor"), Bag(WinColor(0)),
         [](const NumberLED &led) { return Bag(led.m_surface.backColor()); },
         [](NumberLED &led, const QVariant &value) {
             led.m_surface.setBackColor(value.value<WinColor>());
         }},
        {QStringLiteral("Enabled"), Bag(true),
         [](const NumberLED &led) { return Bag(led.Enabled()); },
         [](NumberLED &led, const QVariant &value) { led.QWidget::setEnabled(value.toBool()); }},
        field("Mode", &LedProperties::Mode),
        field("TimePatten", &LedProperties::TimePatten),
        field("DecimalNum", &LedProperties::DecimalNum),
        // A negative count cannot be laid out and an absurd one would exhaust
        // the memory: such a count is refused like a value that does not convert.
        {QStringLiteral("LEDBitNum"), Bag(defaults.LEDBitNum),
         [](const NumberLED &led) { return Bag(led.m_props.LEDBitNum); },
         [](NumberLED &led, const QVariant &value) {
             const qint32 count = value.value<qint32>();
             if (count >= 0 && count <= MaxCellCount)
                 led.m_props.LEDBitNum = count;
         }},
        field("Value", &LedProperties::Value),
        field("Italic", &LedProperties::Italic),
        field("LedType", &LedProperties::LedType),
        field("LedOffColor", &LedProperties::LedOffColor),
        field("LedOnColor", &LedProperties::LedOnColor),
        field("AlphaText", &LedProperties::AlphaText),
        {QStringLiteral("FlashRate"), Bag(qint32(FlashIntervalWhenCreated)),
         [](const NumberLED &led) { return Bag(qint32(led.m_timFlash.interval())); },
         [](NumberLED &led, const QVariant &value) {
             led.m_timFlash.setInterval(value.value<qint32>());
         }},
        field("FlashEnabled", &LedProperties::FlashEnabled),
        field("LeadingZeros", &LedProperties::LeadingZeros),
        field("PlusMinuMode", &LedProperties::PlusMinuMode),
        field("AdjustMode", &LedProperties::AdjustMode),
        field("LedSize", &LedProperties::LedSize),
        field("LedPosX", &LedProperties::LedPosX),
        field("LedPosY", &LedProperties::LedPosY),
        field("SegmentWidth", &LedProperties::SegmentWidth),
        field("SegmentSeparation", &LedProperties::SegmentSeparation),
        field("HSpace", &LedProperties::HSpace),
        field("DecimalSize", &LedProperties::DecimalSize),
        field("DecimalPosX", &LedProperties::DecimalPosX),
        field("DecimalPosY", &LedProperties::DecimalPosY),
        field("ItalicAngle", &LedProperties::ItalicAngle),
        field("BorderWidth", &LedProperties::BorderWidth),
        field("BorderColor", &LedProperties::BorderColor),
        field("BorderLight", &LedProperties::BorderLight),
        field("BorderShadow", &LedProperties::BorderShadow),
        field("InLineStyle", &LedProperties::InLineStyle),
        field("OutLineStyle", &LedProperties::OutLineStyle),
        field("OutLineWidth", &LedProperties::OutLineWidth),
        field("InLineWidth", &LedProperties::InLineWidth),
        // The counts are loaded with the lists they size.
        {QStringLiteral("FontNum"), Bag(defaults.FontNum),
         [](const NumberLED &led) { return Bag(led.m_props.FontNum); }, nullptr},
        {QStringLiteral("CaptionNum"), Bag(defaults.CaptionNum),
         [](const NumberLED &led) { return Bag(led.m_props.CaptionNum); }, nullptr},
    };
    return entries;
}

const std::vector<NumberLED::BagEntry> &NumberLED::PointerEntries() {
    static const std::vector<BagEntry> entries{
        {QStringLiteral("MouseIcon"), QImage(),
         [](const NumberLED &led) { return QVariant(led.m_mouseIcon.toImage()); },
         [](NumberLED &led, const QVariant &value) {
             led.m_mouseIcon = QPixmap::fromImage(value.value<QImage>());
         }},
        {QStringLiteral("MousePointer"), Bag(qint16(0)),
         [](const NumberLED &led) { return Bag(led.m_mousePointer); },
         [](NumberLED &led, const QVariant &value) {
             const qint16 pointer = value.value<qint16>();
             led.applyCursor(pointer);
             led.m_mousePointer = pointer;
         }},
    };
    return entries;
}

namespace {

// The five keys of caption i are these names followed by i; their defaults
// are the bag's, not the values of a new caption.
struct CaptionEntry {
    QString key;
    QVariant byDefault;
    QVariant (*read)(const Caption &);
    void (*load)(Caption &, const QVariant &);
};

const std::array<CaptionEntry, 5> &CaptionEntries() {
    static const std::array<CaptionEntry, 5> entries{{
        {QStringLiteral("CaptionText"), QString(),
         [](const Caption &caption) { return QVariant(caption.Text()); },
         [](Caption &caption, const QVariant &value) { caption.setText(value.toString()); }},
        {QStringLiteral("CaptionFontID"), Bag(qint32(0)),
         [](const Caption &caption) { return Bag(caption.FontID()); },
         [](Caption &caption, const QVariant &value) { caption.setFontID(value.value<qint32>()); }},
        {QStringLiteral("CaptionX"), Bag(0.0f),
         [](const Caption &caption) { return Bag(caption.X()); },
         [](Caption &caption, const QVariant &value) { caption.setX(value.value<float>()); }},
        {QStringLiteral("CaptionY"), Bag(0.0f),
         [](const Caption &caption) { return Bag(caption.Y()); },
         [](Caption &caption, const QVariant &value) { caption.setY(value.value<float>()); }},
        {QStringLiteral("CaptionColor"), Bag(WinColor(0)),
         [](const Caption &caption) { return Bag(caption.Color()); },
         [](Caption &caption, const QVariant &value) {
             caption.setColor(value.value<WinColor>());
         }},
    }};
    return entries;
}

} // namespace

void NumberLED::Save(PropertyBag &bag) {
    const auto put = [&](const QString &key, const QVariant &value, const QVariant &byDefault) {
        IgnoreFailure([&] { bag.WriteProperty(key, value, byDefault); });
    };
    for (const BagEntry &entry : PropertyEntries())
        put(entry.key, entry.read(*this), entry.byDefault);
    const QFont ambient = font();
    for (qint32 i = 0; i < m_props.FontNum && size_t(i) < m_fonts.size(); ++i)
        put(QStringLiteral("Font") + QString::number(i), *fontEntry(i), ambient);
    for (qint32 i = 0; i < m_props.CaptionNum && size_t(i) < m_captions.size(); ++i) {
        const CaptionPtr caption = captionEntry(i);
        const QString n = QString::number(i);
        for (const CaptionEntry &entry : CaptionEntries())
            put(entry.key + n, entry.read(*caption), entry.byDefault);
    }
    for (const BagEntry &entry : PointerEntries())
        put(entry.key, entry.read(*this), entry.byDefault);
}

void NumberLED::Load(PropertyBag &bag) {
    // Each key is its own step: one that fails leaves its field as it was.
    // No guard of the setters applies; stored values are taken as they are.
    const auto load = [&](const BagEntry &entry) {
        if (entry.load)
            IgnoreFailure([&] { entry.load(*this, bag.ReadProperty(entry.key, entry.byDefault)); });
    };
    for (const BagEntry &entry : PropertyEntries())
        load(entry);
    for (const BagEntry &entry : PointerEntries())
        load(entry);
    loadFonts(bag);
    loadCaptions(bag);

    IgnoreFailure([&] { m_timClock.setEnabled(m_props.Mode == 0 && m_runMode); });
    if (m_runMode)
        IgnoreFailure([&] { m_timFlash.setEnabled(m_props.FlashEnabled); });
    Surface_Resize();
}

void NumberLED::loadFonts(PropertyBag &bag) {
    qint32 count = 0;
    try {
        count =
            bag.ReadProperty(QStringLiteral("FontNum"), Bag(LedDefaults().FontNum)).value<qint32>();
    } catch (const std::exception &) {
        return;
    }
    // No fonts to size: the count is taken, the entries stay as they are.
    if (count <= 0 || count > MaxListSize) {
        if (count <= 0)
            m_props.FontNum = count;
        return;
    }
    m_props.FontNum = count;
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
        count = bag.ReadProperty(QStringLiteral("CaptionNum"), Bag(LedDefaults().CaptionNum))
                    .value<qint32>();
    } catch (const std::exception &) {
        return;
    }
    if (count > MaxListSize)
        return;
    m_props.CaptionNum = count;
    if (count <= 0)
        return;
    m_captions.resize(size_t(count));
    for (qint32 i = 0; i < count; ++i) {
        const CaptionPtr caption = captionEntry(i);
        const QString n = QString::number(i);
        for (const CaptionEntry &entry : CaptionEntries())
            IgnoreFailure(
                [&] { entry.load(*caption, bag.ReadProperty(entry.key + n, entry.byDefault)); });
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
