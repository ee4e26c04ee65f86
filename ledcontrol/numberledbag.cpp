/*
 * Saves the control's state to a property bag and restores it, driven by tables that pair each key
 * with its default, a reader and a loader. Save walks the tables in order, with the numbered font
 * and caption keys between the two main ones. Load runs both main tables first, then sizes and
 * fills the lists, and only then sets the timers and lays out the display, so that the first
 * drawing sees the complete state. Loaders write the fields directly and do not call notify.
 */
#include "numberled_p.h"

#include "ignorefailure.h"

#include <array>
#include <exception>
#include <type_traits>

namespace Tarvelink {

namespace {

// Keeps the exact C++ type of the argument in the QVariant, so WinColor(0) or qint16(0) fixes the
// type of a default where a bare 0 would give int.
template <class T> QVariant Bag(T value) {
    return QVariant::fromValue(value);
}

} // namespace

// The table is built on the first call and shared by all controls, so an entry must take its
// control from the argument and capture nothing that belongs to one instance.
const std::vector<NumberLEDPrivate::BagEntry> &NumberLEDPrivate::PropertyEntries() {
    const LedProperties &defaults = LedDefaults();
    // Makes an entry for a plain member of LedProperties: the default comes from LedDefaults(),
    // and reading and loading go straight to m_props. Use it only where any value of the type may
    // be stored; a key with limits, or one kept outside m_props, needs its own entry.
    const auto field = [](const char *key, auto member) {
        return BagEntry{
            QString::fromLatin1(key), QVariant::fromValue(LedDefaults().*member),
            [member](const NumberLED &led) { return QVariant::fromValue(led.d->m_props.*member); },
            [member](NumberLED &led, const QVariant &value) {
                using T = std::remove_reference_t<decltype(led.d->m_props.*member)>;
                // T is the member's own type, so the conversion follows the declaration in
                // LedProperties without being repeated here.
                led.d->m_props.*member = value.value<T>();
            }};
    };
    static const std::vector<BagEntry> entries{
        {QStringLiteral("BackPicture"), QImage(),
         [](const NumberLED &led) { return QVariant(led.d->m_surface.backPicture()); },
         [](NumberLED &led, const QVariant &value) {
             // The picture and the background colour live in the surface, not in m_props, so their
             // entries go through it. Enabled likewise goes to QWidget::setEnabled, which bypasses
             // the notification in NumberLED::setEnabled.
             led.d->m_surface.setBackPicture(value.value<QImage>());
         }},
        {QStringLiteral("BackColor"), Bag(WinColor(0)),
         [](const NumberLED &led) { return Bag(led.d->m_surface.backColor()); },
         [](NumberLED &led, const QVariant &value) {
             led.d->m_surface.setBackColor(value.value<WinColor>());
         }},
        {QStringLiteral("Enabled"), Bag(true),
         [](const NumberLED &led) { return Bag(led.Enabled()); },
         [](NumberLED &led, const QVariant &value) { led.QWidget::setEnabled(value.toBool()); }},
        field("Mode", &LedProperties::Mode),
        field("TimePatten", &LedProperties::TimePatten),
        // More decimals than a row can have cells would be cut to the row's
        // length and show a wrong first digit: refused like a value that
        // does not convert.
        {QStringLiteral("DecimalNum"), Bag(defaults.DecimalNum),
         [](const NumberLED &led) { return Bag(led.d->m_props.DecimalNum); },
         [](NumberLED &led, const QVariant &value) {
             const qint32 count = value.value<qint32>();
             if (count <= MaxCellCount)
                 led.d->m_props.DecimalNum = count;
         }},
        // A negative count cannot be laid out and an absurd one would exhaust
        // the memory: such a count is refused like a value that does not convert.
        {QStringLiteral("LEDBitNum"), Bag(defaults.LEDBitNum),
         [](const NumberLED &led) { return Bag(led.d->m_props.LEDBitNum); },
         [](NumberLED &led, const QVariant &value) {
             const qint32 count = value.value<qint32>();
             // Zero is let through although setLEDBitNum refuses it; Surface_Resize then returns
             // before laying out or drawing.
             if (count >= 0 && count <= MaxCellCount)
                 led.d->m_props.LEDBitNum = count;
         }},
        field("Value", &LedProperties::Value),
        field("Italic", &LedProperties::Italic),
        field("LedType", &LedProperties::LedType),
        field("LedOffColor", &LedProperties::LedOffColor),
        field("LedOnColor", &LedProperties::LedOnColor),
        field("AlphaText", &LedProperties::AlphaText),
        {QStringLiteral("FlashRate"), Bag(qint32(FlashIntervalWhenCreated)),
         [](const NumberLED &led) { return Bag(qint32(led.d->m_timFlash.interval())); },
         [](NumberLED &led, const QVariant &value) {
             // The timer is the only holder of the interval, so FlashRate has no field in m_props.
             led.d->m_timFlash.setInterval(value.value<qint32>());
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
         [](const NumberLED &led) { return Bag(led.d->m_props.FontNum); }, nullptr},
        {QStringLiteral("CaptionNum"), Bag(defaults.CaptionNum),
         [](const NumberLED &led) { return Bag(led.d->m_props.CaptionNum); }, nullptr},
    };
    return entries;
}

// MouseIcon must stay ahead of MousePointer: loading the pointer calls applyCursor, which for the
// custom pointer uses the icon already in place.
const std::vector<NumberLEDPrivate::BagEntry> &NumberLEDPrivate::PointerEntries() {
    static const std::vector<BagEntry> entries{
        {QStringLiteral("MouseIcon"), QImage(),
         [](const NumberLED &led) { return QVariant(led.d->m_mouseIcon.toImage()); },
         [](NumberLED &led, const QVariant &value) {
             led.d->m_mouseIcon = QPixmap::fromImage(value.value<QImage>());
         }},
        {QStringLiteral("MousePointer"), Bag(qint16(0)),
         [](const NumberLED &led) { return Bag(led.d->m_mousePointer); },
         [](NumberLED &led, const QVariant &value) {
             const qint16 pointer = value.value<qint16>();
             // Throws on a pointer it does not accept, so the assignment below is skipped and the
             // old pointer stays.
             led.applyCursor(pointer);
             led.d->m_mousePointer = pointer;
         }},
    };
    return entries;
}

// Save and loadCaptions both append the caption's index to these names, so the two stay in step.
// The readers and loaders capture nothing, which lets them be plain function pointers.
const std::array<NumberLEDPrivate::CaptionEntry, 5> &NumberLEDPrivate::CaptionEntries() {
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

void NumberLED::Save(PropertyBag &bag) {
    const auto put = [&](const QString &key, const QVariant &value, const QVariant &byDefault) {
        // The guard is around one write, so a key the bag fails to take does not stop the keys
        // after it.
        IgnoreFailure([&] { bag.WriteProperty(key, value, byDefault); });
    };
    for (const NumberLEDPrivate::BagEntry &entry : NumberLEDPrivate::PropertyEntries())
        put(entry.key, entry.read(*this), entry.byDefault);
    // The widget's own font is the default for each font key, and loadFonts must offer the same
    // one.
    const QFont ambient = font();
    // Bounded by the count and by the list, which can differ: after a load with FontNum 0 the list
    // may still hold fonts, and none of them is written.
    for (qint32 i = 0; i < d->m_props.FontNum && size_t(i) < d->m_fonts.size(); ++i)
        put(QStringLiteral("Font") + QString::number(i), *d->fontEntry(i), ambient);
    for (qint32 i = 0; i < d->m_props.CaptionNum && size_t(i) < d->m_captions.size(); ++i) {
        const CaptionPtr caption = d->captionEntry(i);
        // For i = 2 the keys are CaptionText2, CaptionFontID2, CaptionX2, CaptionY2 and
        // CaptionColor2.
        const QString n = QString::number(i);
        for (const NumberLEDPrivate::CaptionEntry &entry : NumberLEDPrivate::CaptionEntries())
            put(entry.key + n, entry.read(*caption), entry.byDefault);
    }
    for (const NumberLEDPrivate::BagEntry &entry : NumberLEDPrivate::PointerEntries())
        put(entry.key, entry.read(*this), entry.byDefault);
}

void NumberLED::Load(PropertyBag &bag) {
    // Each key is its own step: one that fails leaves its field as it was.
    // No guard of the setters applies; stored values are taken as they are.
    const auto load = [&](const NumberLEDPrivate::BagEntry &entry) {
        // FontNum and CaptionNum have no loader here; loadFonts and loadCaptions read them.
        if (entry.load)
            IgnoreFailure([&] { entry.load(*this, bag.ReadProperty(entry.key, entry.byDefault)); });
    };
    for (const NumberLEDPrivate::BagEntry &entry : NumberLEDPrivate::PropertyEntries())
        load(entry);
    for (const NumberLEDPrivate::BagEntry &entry : NumberLEDPrivate::PointerEntries())
        load(entry);
    loadFonts(bag);
    loadCaptions(bag);

    // Needs the loaded Mode, so it follows the tables. The clock is stopped in the other modes and
    // outside run mode, whereas the flash timer is left untouched outside run mode.
    IgnoreFailure([&] { d->m_timClock.setEnabled(d->m_props.Mode == 0 && d->m_runMode); });
    if (d->m_runMode)
        IgnoreFailure([&] { d->m_timFlash.setEnabled(d->m_props.FlashEnabled); });
    Surface_Resize();
}

void NumberLED::loadFonts(PropertyBag &bag) {
    qint32 count = 0;
    try {
        count =
            bag.ReadProperty(QStringLiteral("FontNum"), Bag(LedDefaults().FontNum)).value<qint32>();
    } catch (const std::exception &) {
        // Without a readable count, both FontNum and the fonts stay as they were.
        return;
    }
    // No fonts to size: the count is taken, the entries stay as they are.
    if (count <= 0 || count > MaxListSize) {
        // A count of 0 or -1 is stored, while one above MaxListSize leaves the old FontNum.
        if (count <= 0)
            d->m_props.FontNum = count;
        return;
    }
    d->m_props.FontNum = count;
    // Fonts below the new count survive the resize and added places are null. If a font then fails
    // to load, its place keeps that state, and fontEntry fills a null one on first use.
    d->m_fonts.resize(size_t(count));
    const QFont ambient = font();
    for (qint32 i = 0; i < count; ++i) {
        IgnoreFailure([&] {
            const QVariant stored =
                bag.ReadProperty(QStringLiteral("Font") + QString::number(i), ambient);
            // Puts a new object in the list, so a FontPtr handed out earlier no longer refers to
            // the control's font.
            d->m_fonts[size_t(i)] = std::make_shared<QFont>(stored.value<QFont>());
        });
    }
}

// Unlike fonts, captions are filled in place: a CaptionPtr the host already holds sees the loaded
// values.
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
    // A count of zero or less is stored too, and the captions in the list are left alone.
    d->m_props.CaptionNum = count;
    if (count <= 0)
        return;
    d->m_captions.resize(size_t(count));
    for (qint32 i = 0; i < count; ++i) {
        const CaptionPtr caption = d->captionEntry(i);
        const QString n = QString::number(i);
        // Guarded key by key: a caption whose CaptionX fails keeps its old X and still takes its
        // text, font and colour.
        for (const NumberLEDPrivate::CaptionEntry &entry : NumberLEDPrivate::CaptionEntries())
            IgnoreFailure(
                [&] { entry.load(*caption, bag.ReadProperty(entry.key + n, entry.byDefault)); });
    }
}

} // namespace Tarvelink
