/*
 * Takes writes to the LED control's properties. An accepted value is stored, reported through
 * notify under the property's name, and followed where needed by a redraw, a new layout through
 * Surface_Resize or a timer switch; a refused one returns or throws before it is stored. The
 * digit, background and enabled setters run notify, redraw and the timers inside IgnoreFailure,
 * while the frame, list and mouse setters let exceptions out to the caller. The meta functions
 * wrap that second group and turn an exception into a log line.
 */
#include "numberled.h"

#include "ignorefailure.h"
#include "platform/core/errors.h"

#include <QDebug>
#include <algorithm>
#include <array>
#include <exception>
#include <limits>

namespace Tarvelink {

namespace {

constexpr qint16 CustomPointer = 99;

// Uses the pointer as a bare index into 16 entries without a range check, so applyCursor first
// runs PointerAccepted and takes 99 out. Pointer 11 gives Qt::WaitCursor; 15 gives the same shape
// as 5.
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

} // namespace

// Writing the mode already in force returns at once, so it neither restarts the clock nor lays out
// again. Leaving mode 0 stops the clock in any case, but entering it starts the clock only in run
// mode.
void NumberLED::setMode(qint32 mode) {
    if (mode < 0 || mode > 2 || mode == m_props.Mode)
        return;
    m_props.Mode = mode;
    IgnoreFailure([&] { notify(QStringLiteral("Mode")); });
    // Kept apart from the notification, so that a failure while telling the host does not stop the
    // clock from following the mode already stored.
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

// NaN never equals itself, so writing NaN over NaN passes the guard and notifies again, whereas
// -0.0 over 0.0 counts as no change.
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
    // Leaves at least one digit before the point: with DecimalNum 3, cutting the cells from 4 to 2
    // lowers it to 1. It has to happen before the relayout reads both values.
    if (m_props.DecimalNum >= count)
        m_props.DecimalNum = count - 1;
    Surface_Resize();
}

// Compares the raw count and only then limits it. With LEDBitNum 4 a write of 7 stores 3; a second
// write of 7 still differs from 3 and goes through again.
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

// Outside run mode only the flag is stored and the flash timer is left alone. setValue reads the
// flag together with m_runMode to decide whether a tick will do its drawing.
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

// With AdjustMode 0 the drawing follows LedSize and not the manual measures, so a write is stored
// and reported but paints nothing. The segment and decimal setters below keep the same rule.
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

// From here through the list setters, notify and redraw run unguarded: an exception from either
// would reach the caller with the new value already stored. Writes through metaBorderWidth and its
// siblings are caught instead.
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

// The limit is tested before anything changes, so a refused count leaves the list and FontNum as
// they were. Growing keeps the fonts held and gives each new slot its own copy of the widget's
// font: from 2 to 4, slots 2 and 3 are filled. Shrinking to a positive count drops the tail.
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
        // Zero or less empties the slots but keeps the vector's length; the new FontNum then makes
        // Font and setFont refuse every index. A negative old count skips the loop.
        const qint32 held = std::min(m_props.FontNum, qint32(m_fonts.size()));
        for (qint32 i = 0; i < held; ++i)
            m_fonts[size_t(i)].reset();
    }
    m_props.FontNum = count;
    notify(QStringLiteral("FontNum"));
    redraw();
}

// Works like setFontNum, except that added slots stay null until captionEntry creates their
// caption.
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

// Fills a null slot on first use and keeps the result there, so later calls share one object. The
// index is not checked here; callers must do that. The new font is a default QFont, not the
// widget's.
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

// Null is accepted, and fontEntry replaces it on the next read. The reported name carries the
// index, so index 2 sends Font2, while setCaption sends plain Caption.
void NumberLED::setFont(qint32 index, FontPtr font) {
    if (index < 0 || index >= m_props.FontNum)
        return;
    m_fonts[size_t(index)] = std::move(font);
    notify(QStringLiteral("Font") + QString::number(index));
    redraw();
}

// The bound is the vector's length, not CaptionNum. After setCaptionNum(0) on a list of 3 the
// length is still 3, so Caption(1) returns a fresh caption instead of throwing.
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

// The qualified call reaches Qt's own method; without QWidget:: this one would call itself without
// end.
void NumberLED::setEnabled(bool on) {
    QWidget::setEnabled(on);
    IgnoreFailure([&] { notify(QStringLiteral("Enabled")); });
}

void NumberLED::setMouseIcon(const QPixmap &icon) {
    m_mouseIcon = icon;
    // Applies the unchanged pointer again so that a new icon shows at once while the pointer is
    // 99. m_mouseIcon must be set first, because applyCursor reads it.
    applyCursor(m_mousePointer);
    notify(QStringLiteral("MouseIcon"));
}

void NumberLED::setMousePointer(qint32 pointer) {
    // Tested before the cast, because 65536 narrowed to 16 bits becomes 0 and would pass as the
    // default pointer.
    if (pointer < std::numeric_limits<qint16>::min() ||
        pointer > std::numeric_limits<qint16>::max())
        throw OverflowError();
    // Goes before the store: a pointer such as 40 throws here, and m_mousePointer keeps the last
    // accepted value.
    applyCursor(qint16(pointer));
    m_mousePointer = qint16(pointer);
    notify(QStringLiteral("MousePointer"));
}

// Runs a setter that may throw and ends a std::exception here, with a warning that shows the
// refused value and what the property now reads. Setter is a separate template parameter, so
// setters taking their argument by value and by reference both fit.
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
    // Unsetting lets the widget show its parent's cursor again, so 0 does not force an arrow and
    // entry 0 of the PointerShape table is not reached from here. Pointer 99 without an icon falls
    // back the same way.
    if (pointer == 0 || (pointer == CustomPointer && m_mouseIcon.isNull()))
        unsetCursor();
    else if (pointer == CustomPointer)
        setCursor(QCursor(m_mouseIcon));
    else
        setCursor(PointerShape(pointer));
}

} // namespace Tarvelink
