/*
 * Holds the control's property getters and setters. A typical setter checks its argument, stores
 * it, notifies the host and then either redraws or, when the cell layout depends on the value,
 * goes through Surface_Resize to lay out the cells and redraw. Many setters swallow failures of
 * those later steps; those for the frame, the lists and the mouse let them out, and the meta
 * wrappers turn them into warnings. The font and caption lists create missing entries on first
 * use.
 */
#include "numberled_p.h"

#include "ignorefailure.h"
#include "platform/core/errors.h"

#include <QDebug>
#include <algorithm>
#include <array>
#include <exception>
#include <limits>

namespace Tarvelink {

namespace {

// Selects the control's own MouseIcon instead of a shape from the table.
constexpr qint16 CustomPointer = 99;

// The pointer is the index into the table, so 11 gives the wait cursor. Only 0 to 15 may be
// passed; applyCursor sorts out the custom pointer first.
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

// The values as stored, or as the surface and the flash timer hold them.
qint32 NumberLED::Mode() const {
    return d->m_props.Mode;
}

qint32 NumberLED::TimePatten() const {
    return d->m_props.TimePatten;
}

float NumberLED::Value() const {
    return d->m_props.Value;
}

// In modes 0 and 1 each redraw overwrites this text, so it is then the clock or number text last
// formatted, not one the host has set.
QString NumberLED::AlphaText() const {
    return d->m_props.AlphaText;
}

qint32 NumberLED::LEDBitNum() const {
    return d->m_props.LEDBitNum;
}

qint32 NumberLED::DecimalNum() const {
    return d->m_props.DecimalNum;
}

bool NumberLED::LeadingZeros() const {
    return d->m_props.LeadingZeros;
}

qint32 NumberLED::PlusMinuMode() const {
    return d->m_props.PlusMinuMode;
}

WinColor NumberLED::LedOnColor() const {
    return d->m_props.LedOnColor;
}

WinColor NumberLED::LedOffColor() const {
    return d->m_props.LedOffColor;
}

bool NumberLED::FlashEnabled() const {
    return d->m_props.FlashEnabled;
}

qint32 NumberLED::FlashRate() const {
    return d->m_timFlash.interval();
}

qint32 NumberLED::LedType() const {
    return d->m_props.LedType;
}

bool NumberLED::Italic() const {
    return d->m_props.Italic;
}

qint32 NumberLED::ItalicAngle() const {
    return d->m_props.ItalicAngle;
}

qint32 NumberLED::AdjustMode() const {
    return d->m_props.AdjustMode;
}

qint32 NumberLED::LedSize() const {
    return d->m_props.LedSize;
}

qint32 NumberLED::LedPosX() const {
    return d->m_props.LedPosX;
}

qint32 NumberLED::LedPosY() const {
    return d->m_props.LedPosY;
}

qint32 NumberLED::HSpace() const {
    return d->m_props.HSpace;
}

qint32 NumberLED::SegmentWidth() const {
    return d->m_props.SegmentWidth;
}

qint32 NumberLED::SegmentSeparation() const {
    return d->m_props.SegmentSeparation;
}

qint32 NumberLED::DecimalSize() const {
    return d->m_props.DecimalSize;
}

qint32 NumberLED::DecimalPosX() const {
    return d->m_props.DecimalPosX;
}

qint32 NumberLED::DecimalPosY() const {
    return d->m_props.DecimalPosY;
}

qint32 NumberLED::BorderWidth() const {
    return d->m_props.BorderWidth;
}

WinColor NumberLED::BorderColor() const {
    return d->m_props.BorderColor;
}

WinColor NumberLED::BorderLight() const {
    return d->m_props.BorderLight;
}

WinColor NumberLED::BorderShadow() const {
    return d->m_props.BorderShadow;
}

qint32 NumberLED::OutLineStyle() const {
    return d->m_props.OutLineStyle;
}

qint32 NumberLED::InLineStyle() const {
    return d->m_props.InLineStyle;
}

qint32 NumberLED::OutLineWidth() const {
    return d->m_props.OutLineWidth;
}

qint32 NumberLED::InLineWidth() const {
    return d->m_props.InLineWidth;
}

qint32 NumberLED::FontNum() const {
    return d->m_props.FontNum;
}

qint32 NumberLED::CaptionNum() const {
    return d->m_props.CaptionNum;
}

WinColor NumberLED::BackColor() const {
    return d->m_surface.backColor();
}

QPixmap NumberLED::BackPicture() const {
    return QPixmap::fromImage(d->m_surface.backPicture());
}

// Reads the widget's own disabled flag rather than isEnabled(), so a control inside a disabled
// parent still reports, and saves, true if it was not disabled itself.
bool NumberLED::Enabled() const {
    return !testAttribute(Qt::WA_ForceDisabled);
}

QPixmap NumberLED::MouseIcon() const {
    return d->m_mouseIcon;
}

qint16 NumberLED::MousePointer() const {
    return d->m_mousePointer;
}

// This cast and the two below are unchecked: a loaded number outside the enum passes through
// unchanged.
NumberLED::DisplayMode NumberLED::modeProperty() const {
    return DisplayMode(d->m_props.Mode);
}

NumberLED::SegmentStyle NumberLED::ledTypeProperty() const {
    return SegmentStyle(d->m_props.LedType);
}

NumberLED::GeometryMode NumberLED::adjustModeProperty() const {
    return GeometryMode(d->m_props.AdjustMode);
}

// The mode is stored before notify, so a handler already reads the new one. A failing handler
// stops neither the timer change nor the layout.
void NumberLED::setMode(qint32 mode) {
    if (mode < 0 || mode > 2 || mode == d->m_props.Mode)
        return;
    d->m_props.Mode = mode;
    IgnoreFailure([&] { notify(QStringLiteral("Mode")); });
    // Outside run mode, a switch to mode 0 does not start the clock.
    IgnoreFailure([&] {
        if (mode != 0)
            d->m_timClock.setEnabled(false);
        else if (d->m_runMode)
            d->m_timClock.setEnabled(true);
    });
    Surface_Resize();
}

// Only clock mode takes a pattern; a write in another mode is dropped, not kept for later. The
// pattern is part of the cell layout, hence Surface_Resize.
void NumberLED::setTimePatten(qint32 timePatten) {
    if (d->m_props.Mode != 0 || timePatten == d->m_props.TimePatten)
        return;
    d->m_props.TimePatten = timePatten;
    IgnoreFailure([&] { notify(QStringLiteral("TimePatten")); });
    Surface_Resize();
}

// Taken only in number mode. NaN never equals itself, so writing it again notifies each time.
void NumberLED::setValue(float value) {
    if (d->m_props.Mode != 1 || value == d->m_props.Value)
        return;
    d->m_props.Value = value;
    IgnoreFailure([&] { notify(QStringLiteral("Value")); });
    // While flashing, the next tick shows the new value in its own phase.
    if (!(d->m_props.FlashEnabled && d->m_runMode))
        IgnoreFailure([&] { redraw(); });
}

// Taken only in mode 2, because in the other modes the redraw would replace the text at once.
void NumberLED::setAlphaText(const QString &text) {
    if (d->m_props.Mode != 2 || text == d->m_props.AlphaText)
        return;
    d->m_props.AlphaText = text;
    IgnoreFailure([&] { notify(QStringLiteral("AlphaText")); });
    IgnoreFailure([&] { redraw(); });
}

// Refused in clock mode. A count out of range is ignored, not clipped.
void NumberLED::setLEDBitNum(qint32 count) {
    if (d->m_props.Mode == 0 || count < 1 || count > MaxCellCount || count == d->m_props.LEDBitNum)
        return;
    d->m_props.LEDBitNum = count;
    IgnoreFailure([&] { notify(QStringLiteral("LEDBitNum")); });
    // Keeps at least one place before the decimals: going to 4 cells with 5 decimals leaves 3.
    // This runs after notify, so a handler of LEDBitNum still reads the old DecimalNum, and no
    // notification for DecimalNum follows.
    if (d->m_props.DecimalNum >= count)
        d->m_props.DecimalNum = count - 1;
    Surface_Resize();
}

// Too many decimals are clipped to one less than the cells: with 4 cells, 6 becomes 3. The
// equality check uses the requested number, so asking for 6 again notifies again.
void NumberLED::setDecimalNum(qint32 count) {
    if (count < 0 || count == d->m_props.DecimalNum)
        return;
    d->m_props.DecimalNum = count >= d->m_props.LEDBitNum ? d->m_props.LEDBitNum - 1 : count;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalNum")); });
    if (d->m_props.Mode == 1)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setLeadingZeros(bool on) {
    d->m_props.LeadingZeros = on;
    IgnoreFailure([&] { notify(QStringLiteral("LeadingZeros")); });
    // Only the number text depends on leading zeros; in other modes the flag is just stored.
    if (d->m_props.Mode == 1)
        IgnoreFailure([&] { redraw(); });
}

// The value enters the cell layout as well as the text and the style, so a redraw alone would
// leave the cells stale.
void NumberLED::setPlusMinuMode(qint32 mode) {
    d->m_props.PlusMinuMode = mode;
    IgnoreFailure([&] { notify(QStringLiteral("PlusMinuMode")); });
    Surface_Resize();
}

void NumberLED::setLedOnColor(WinColor color) {
    if (color == d->m_props.LedOnColor)
        return;
    // While flashing, timFlash_Timer compares the last flash colour with this one. If that was the
    // old lit colour it no longer matches, so the next tick shows the new lit colour.
    d->m_props.LedOnColor = color;
    IgnoreFailure([&] { notify(QStringLiteral("LedOnColor")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setLedOffColor(WinColor color) {
    if (color == d->m_props.LedOffColor)
        return;
    d->m_props.LedOffColor = color;
    IgnoreFailure([&] { notify(QStringLiteral("LedOffColor")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setFlashEnabled(bool on) {
    d->m_props.FlashEnabled = on;
    IgnoreFailure([&] { notify(QStringLiteral("FlashEnabled")); });
    // Outside run mode only the property changes and the timer is left alone.
    if (d->m_runMode)
        IgnoreFailure([&] { d->m_timFlash.setEnabled(on); });
}

void NumberLED::setFlashRate(qint32 ms) {
    if (ms < 0)
        return;
    // A refused interval leaves the old one in force; the host still hears.
    IgnoreFailure([&] { d->m_timFlash.setInterval(ms); });
    IgnoreFailure([&] { notify(QStringLiteral("FlashRate")); });
}

// The type is part of the style but not of the cell layout, so a redraw is enough.
void NumberLED::setLedType(qint32 type) {
    if (type < 0 || type > 1 || type == d->m_props.LedType)
        return;
    d->m_props.LedType = type;
    IgnoreFailure([&] { notify(QStringLiteral("LedType")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setItalic(bool on) {
    // Bevels never slant. A loaded style other than 0 or 1 draws as bevels
    // but does not refuse the write.
    if (d->m_props.LedType == 1 || on == d->m_props.Italic)
        return;
    d->m_props.Italic = on;
    IgnoreFailure([&] { notify(QStringLiteral("Italic")); });
    IgnoreFailure([&] { redraw(); });
}

// With AdjustMode 0 the angle is stored without a redraw; setAdjustMode redraws with whatever is
// stored by then. The segment and decimal setters below work the same way.
void NumberLED::setItalicAngle(qint32 degrees) {
    d->m_props.ItalicAngle = degrees;
    IgnoreFailure([&] { notify(QStringLiteral("ItalicAngle")); });
    if (d->m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setAdjustMode(qint32 mode) {
    if (mode < 0 || mode > 1)
        return;
    d->m_props.AdjustMode = mode;
    IgnoreFailure([&] { notify(QStringLiteral("AdjustMode")); });
    Surface_Resize();
}

// Size and position feed the cell layout in both adjust modes, so these setters lay out again
// without looking at AdjustMode.
void NumberLED::setLedSize(qint32 size) {
    d->m_props.LedSize = size;
    IgnoreFailure([&] { notify(QStringLiteral("LedSize")); });
    Surface_Resize();
}

void NumberLED::setLedPosX(qint32 x) {
    d->m_props.LedPosX = x;
    IgnoreFailure([&] { notify(QStringLiteral("LedPosX")); });
    Surface_Resize();
}

void NumberLED::setLedPosY(qint32 y) {
    d->m_props.LedPosY = y;
    IgnoreFailure([&] { notify(QStringLiteral("LedPosY")); });
    Surface_Resize();
}

void NumberLED::setHSpace(qint32 space) {
    if (space < 0)
        return;
    d->m_props.HSpace = space;
    IgnoreFailure([&] { notify(QStringLiteral("HSpace")); });
    // The spacing is a layout input, unlike the segment and decimal measures, which reach only the
    // style; hence a new layout here and a mere redraw there.
    if (d->m_props.AdjustMode != 0)
        Surface_Resize();
}

void NumberLED::setSegmentWidth(qint32 width) {
    d->m_props.SegmentWidth = width;
    IgnoreFailure([&] { notify(QStringLiteral("SegmentWidth")); });
    if (d->m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setSegmentSeparation(qint32 separation) {
    d->m_props.SegmentSeparation = separation;
    IgnoreFailure([&] { notify(QStringLiteral("SegmentSeparation")); });
    if (d->m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setDecimalSize(qint32 size) {
    if (size < 0)
        return;
    d->m_props.DecimalSize = size;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalSize")); });
    if (d->m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setDecimalPosX(qint32 x) {
    d->m_props.DecimalPosX = x;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalPosX")); });
    if (d->m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

void NumberLED::setDecimalPosY(qint32 y) {
    d->m_props.DecimalPosY = y;
    IgnoreFailure([&] { notify(QStringLiteral("DecimalPosY")); });
    if (d->m_props.AdjustMode != 0)
        IgnoreFailure([&] { redraw(); });
}

// From here to setInLineWidth, notify and redraw are not guarded: if notify throws, the value is
// already stored, the redraw is skipped and the caller gets the exception. The frame is drawn over
// the finished row and does not affect the cell layout.
void NumberLED::setBorderWidth(qint32 width) {
    if (width < 0)
        return;
    d->m_props.BorderWidth = width;
    notify(QStringLiteral("BorderWidth"));
    redraw();
}

void NumberLED::setBorderColor(WinColor color) {
    d->m_props.BorderColor = color;
    notify(QStringLiteral("BorderColor"));
    redraw();
}

void NumberLED::setBorderLight(WinColor color) {
    d->m_props.BorderLight = color;
    notify(QStringLiteral("BorderLight"));
    redraw();
}

void NumberLED::setBorderShadow(WinColor color) {
    d->m_props.BorderShadow = color;
    notify(QStringLiteral("BorderShadow"));
    redraw();
}

// Only 1 and 2 are accepted here, but Load stores any number, so the getter can return others.
void NumberLED::setOutLineStyle(qint32 style) {
    if (style != 1 && style != 2)
        return;
    d->m_props.OutLineStyle = style;
    notify(QStringLiteral("OutLineStyle"));
    redraw();
}

void NumberLED::setInLineStyle(qint32 style) {
    if (style != 1 && style != 2)
        return;
    d->m_props.InLineStyle = style;
    notify(QStringLiteral("InLineStyle"));
    redraw();
}

void NumberLED::setOutLineWidth(qint32 width) {
    if (width < 0)
        return;
    d->m_props.OutLineWidth = width;
    notify(QStringLiteral("OutLineWidth"));
    redraw();
}

void NumberLED::setInLineWidth(qint32 width) {
    if (width < 0)
        return;
    d->m_props.InLineWidth = width;
    notify(QStringLiteral("InLineWidth"));
    redraw();
}

// A count above the limit throws before anything changes. Growing from 2 to 4 keeps fonts 0 and 1
// and gives places 2 and 3 copies of the widget's font; shrinking drops the tail.
void NumberLED::setFontNum(qint32 count) {
    if (count > MaxListSize)
        throw Error(QStringLiteral("Out of memory"));
    if (count > 0) {
        // A negative count stands for no fonts at all.
        const qint32 from = std::max(d->m_props.FontNum, 0);
        d->m_fonts.resize(size_t(count));
        for (qint32 i = from; i < count; ++i)
            d->m_fonts[size_t(i)] = std::make_shared<QFont>(font());
    } else {
        // For zero or less the list keeps its length and only its places are emptied. The smaller
        // bound is needed because the count and the list length can differ.
        const qint32 held = std::min(d->m_props.FontNum, qint32(d->m_fonts.size()));
        for (qint32 i = 0; i < held; ++i)
            d->m_fonts[size_t(i)].reset();
    }
    // Stored last, since both branches above work from the old count.
    d->m_props.FontNum = count;
    notify(QStringLiteral("FontNum"));
    redraw();
}

void NumberLED::setCaptionNum(qint32 count) {
    if (count > MaxListSize)
        throw Error(QStringLiteral("Out of memory"));
    if (count > 0) {
        // Added places stay null until captionEntry fills them.
        d->m_captions.resize(size_t(count));
    } else {
        // The list keeps its length here too, so Caption() still accepts these indexes and returns
        // new, empty captions.
        const qint32 held = std::min(d->m_props.CaptionNum, qint32(d->m_captions.size()));
        for (qint32 i = 0; i < held; ++i)
            d->m_captions[size_t(i)].reset();
    }
    d->m_props.CaptionNum = count;
    notify(QStringLiteral("CaptionNum"));
    redraw();
}

// The caller must have checked index against m_fonts. A null place, left by a cleared list or a
// null passed to setFont, gets a default QFont that is stored, so later calls return the same
// object.
FontPtr NumberLEDPrivate::fontEntry(qint32 index) {
    FontPtr &entry = m_fonts[size_t(index)];
    if (!entry)
        entry = std::make_shared<QFont>();
    return entry;
}

// Same contract as fontEntry: index must lie within m_captions, and a caption made here stays in
// the list.
CaptionPtr NumberLEDPrivate::captionEntry(qint32 index) {
    CaptionPtr &entry = m_captions[size_t(index)];
    if (!entry)
        entry = std::make_shared<Tarvelink::Caption>();
    return entry;
}

// Returns null for an index outside the count or the list. The pointer shares the control's own
// entry, so a change made through it sends no notification and shows at the next redraw that uses
// the font.
FontPtr NumberLED::Font(qint32 index) {
    if (index < 0 || index >= d->m_props.FontNum || size_t(index) >= d->m_fonts.size())
        return nullptr;
    return d->fontEntry(index);
}

void NumberLED::setFont(qint32 index, FontPtr font) {
    if (index < 0 || index >= d->m_props.FontNum)
        return;
    d->m_fonts[size_t(index)] = std::move(font);
    // The name carries the index, as in Font2, whereas setCaption sends plain Caption for any
    // index.
    notify(QStringLiteral("Font") + QString::number(index));
    redraw();
}

// Checks the list, not CaptionNum, and throws where Font() returns null.
CaptionPtr NumberLED::Caption(qint32 index) {
    if (index < 0 || size_t(index) >= d->m_captions.size())
        throw Error(QStringLiteral("Subscript out of range"));
    return d->captionEntry(index);
}

void NumberLED::setCaption(qint32 index, CaptionPtr caption) {
    if (index < 0 || index >= d->m_props.CaptionNum)
        return;
    // The control shares the object with the caller. A null is accepted and replaced by a new
    // caption when the entry is next used.
    d->m_captions[size_t(index)] = std::move(caption);
    notify(QStringLiteral("Caption"));
    redraw();
}

// The colour is held by the surface alone; the redraw starts by clearing the surface, which brings
// it into view.
void NumberLED::setBackColor(WinColor color) {
    d->m_surface.setBackColor(color);
    IgnoreFailure([&] { notify(QStringLiteral("BackColor")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setBackPicture(const QPixmap &picture) {
    d->m_surface.setBackPicture(picture.toImage());
    IgnoreFailure([&] { notify(QStringLiteral("BackPicture")); });
    IgnoreFailure([&] { redraw(); });
}

void NumberLED::setEnabled(bool on) {
    QWidget::setEnabled(on);
    IgnoreFailure([&] { notify(QStringLiteral("Enabled")); });
}

void NumberLED::setMouseIcon(const QPixmap &icon) {
    d->m_mouseIcon = icon;
    // Applies the pointer again so that a custom one picks up the new icon at once.
    applyCursor(d->m_mousePointer);
    notify(QStringLiteral("MouseIcon"));
}

void NumberLED::setMousePointer(qint32 pointer) {
    // Checked before narrowing: 65547 cut to 16 bits would be 11 and pass for the wait cursor.
    if (pointer < std::numeric_limits<qint16>::min() ||
        pointer > std::numeric_limits<qint16>::max())
        throw OverflowError();
    // Comes before the assignment, so a refused pointer leaves both the cursor and the property as
    // they were.
    applyCursor(qint16(pointer));
    d->m_mousePointer = qint16(pointer);
    notify(QStringLiteral("MousePointer"));
}

// Calls the setter and turns a std::exception into a logged warning; other exceptions pass
// through. The warning reads the current value back with property(name), so name must match the
// property's name exactly.
template <class T, class Setter>
void NumberLED::writeFromMetaObject(const char *name, const T &value, Setter set) {
    try {
        (this->*set)(value);
    } catch (const std::exception &error) {
        qWarning().nospace() << "NumberLED::" << name << ": " << QVariant::fromValue(value)
                             << " refused (" << error.what() << "), keeping " << property(name);
    }
}

// This wrapper and those below cover the single-value setters that let exceptions out.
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

// A count above the limit ends here as a warning and the old count stays.
void NumberLED::metaFontNum(qint32 count) {
    writeFromMetaObject("FontNum", count, &NumberLED::setFontNum);
}

void NumberLED::metaCaptionNum(qint32 count) {
    writeFromMetaObject("CaptionNum", count, &NumberLED::setCaptionNum);
}

void NumberLED::metaMouseIcon(const QPixmap &icon) {
    writeFromMetaObject("MouseIcon", icon, &NumberLED::setMouseIcon);
}

// Takes 32 bits so that 40000 reaches the range check in setMousePointer instead of being narrowed
// on the way.
void NumberLED::metaMousePointer(qint32 pointer) {
    writeFromMetaObject("MousePointer", pointer, &NumberLED::setMousePointer);
}

// Throws before touching the cursor. Pointer 0, or the custom one without an icon, drops the
// control's own cursor so that the parent's applies; 1 sets an arrow explicitly.
void NumberLED::applyCursor(qint16 pointer) {
    if (!PointerAccepted(pointer))
        throw Error(QStringLiteral("Invalid property value"));
    if (pointer == 0 || (pointer == CustomPointer && d->m_mouseIcon.isNull()))
        unsetCursor();
    else if (pointer == CustomPointer)
        setCursor(QCursor(d->m_mouseIcon));
    else
        setCursor(PointerShape(pointer));
}

} // namespace Tarvelink
