/*
 * Builds the control's reference page as Markdown text. PropertyNotes supplies the hand-written
 * half, meanings, ranges and effects, while ReferencePage takes types, defaults and signal
 * signatures from Qt's meta-object and a live NumberLED, and the bag keys from the tables in
 * NumberLEDPrivate. The small text helpers turn types and values into table cells. A new property
 * therefore needs a row in PropertyNotes to appear under Properties, whereas a new signal appears
 * by itself and needs only its explanation in EventNotes.
 */
#include "reference.h"

#include "numberled_p.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QStringList>
#include <QTextStream>

namespace Tarvelink {

namespace {

// Shared by the rows whose value matters only with manual measures. PropertyNotes reads it on its
// first call, so that call must not come before this file's globals are constructed.
const QString Manual = QStringLiteral("redraw if `AdjustMode` is 1");

// Decodes as UTF-8 because some texts hold a minus sign outside Latin-1. Limits, mode and type
// stay at their defaults, and an empty range is printed as "any".
PropertyNote Note(const char *name, const char *meaning, const char *range, const char *write) {
    PropertyNote note;
    note.name = QString::fromUtf8(name);
    note.meaning = QString::fromUtf8(meaning);
    note.range = QString::fromUtf8(range);
    note.write = QString::fromUtf8(write);
    return note;
}

// Adds the range as numbers next to its prose. Neither is derived from the other, so a changed
// limit has to be edited in both. std::nullopt leaves a side open, and mode names the Mode a write
// needs: LEDBitNum passes 1 because clock mode refuses it.
PropertyNote Limited(const char *name, const char *meaning, const char *range, const char *write,
                     std::optional<qint64> lowest, std::optional<qint64> highest, int mode = -1) {
    PropertyNote note = Note(name, meaning, range, write);
    note.lowest = lowest;
    note.highest = highest;
    note.mode = mode;
    return note;
}

QString TypeText(const QMetaProperty &property) {
    // Tested before the switch, because an enum has a meta-type of its own and would otherwise end
    // in the default branch as a bare type name.
    if (property.isEnumType())
        return QStringLiteral("int32 (`%1`)")
            .arg(QString::fromLatin1(property.enumerator().name()));
    switch (property.metaType().id()) {
    case QMetaType::Int:
        return QStringLiteral("int32");
    case QMetaType::UInt:
        return QStringLiteral("colour");
    // Shown as float32 because setValue takes a float, whatever wider type the property is
    // declared with.
    case QMetaType::Double:
        return QStringLiteral("float32");
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::QString:
        return QStringLiteral("string");
    case QMetaType::QPixmap:
        return QStringLiteral("picture");
    default:
        return QString::fromLatin1(property.typeName());
    }
}

// Pads to six digits, or eight from 0x80000000 up, where system colours lie: 255 becomes 0x0000FF
// and 0x80000005 keeps all eight. Only the digits are put in upper case, so the prefix keeps its
// small x.
QString ColourText(quint32 colour) {
    return QStringLiteral("0x") +
           QStringLiteral("%1")
               .arg(colour, colour >= 0x80000000u ? 8 : 6, 16, QLatin1Char('0'))
               .toUpper();
}

// A value as the page writes it: colours in hex, texts quoted, no picture
// as "none".
QString ValueText(const QVariant &value, const QMetaProperty *property = nullptr) {
    // An enum value prints as its number with the key's name behind it. A number without a key
    // leaves the name empty, since valueToKey then returns null.
    if (property && property->isEnumType()) {
        const int number = value.toInt();
        return QStringLiteral("%1 (`%2`)")
            .arg(number)
            .arg(QString::fromLatin1(property->enumerator().valueToKey(number)));
    }
    switch (value.metaType().id()) {
    case QMetaType::UInt:
        return ColourText(value.toUInt());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QString:
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    // Pictures and fonts are not inspected: they print fixed words that suit the defaults this
    // page lists, so the function does not describe arbitrary values.
    case QMetaType::QPixmap:
    case QMetaType::QImage:
        return QStringLiteral("none");
    case QMetaType::QFont:
        return QStringLiteral("the widget's font");
    default:
        return value.toString();
    }
}

// Bag entries have no QMetaProperty, so the type is read off the default value itself. An entry's
// default must therefore be stored with exactly the type the page should name.
QString BagTypeText(const QVariant &byDefault) {
    switch (byDefault.metaType().id()) {
    case QMetaType::Int:
        return QStringLiteral("int32");
    case QMetaType::UInt:
        return QStringLiteral("colour");
    case QMetaType::Short:
        return QStringLiteral("int16");
    case QMetaType::Float:
        return QStringLiteral("float32");
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::QString:
        return QStringLiteral("string");
    case QMetaType::QImage:
        return QStringLiteral("picture");
    default:
        return QString::fromLatin1(byDefault.typeName());
    }
}

// Turns "short&" with the name n into "qint16 &n". The gap before the name comes from replacing
// the ampersand, so this suits references and strings, not other parameters passed by value.
QString ParameterText(const QByteArray &type, const QByteArray &name) {
    QString text = QString::fromLatin1(type);
    text.replace(QStringLiteral("short"), QStringLiteral("qint16"));
    text.replace(QStringLiteral("&"), QStringLiteral(" &"));
    // Qt's normalised signatures reduce a const reference to the plain type, so the declaration's
    // form is put back here.
    if (text.startsWith(QStringLiteral("QString")))
        text = QStringLiteral("const QString &");
    return text + QString::fromLatin1(name);
}

struct EventNote {
    const char *name;
    const char *raisedWhen;
};

// The order has no effect, because the page follows the signals as the class declares them. A name
// must match its signal exactly, or that signal's cell stays empty.
constexpr EventNote EventNotes[] = {
    {"propertyChanged", "an accepted write, with the property's name"},
    {"Click", "a click of the left button inside the control"},
    {"DblClick", "a double click"},
    {"KeyDown", "a key going down (again at each repeat)"},
    {"KeyPress", "a key typing a character of the ANSI code page"},
    {"KeyUp", "a key going up"},
    {"MouseDown", "a mouse button going down"},
    {"MouseMove", "a mouse move"},
    {"MouseUp", "a mouse button going up"},
};

// Printed word for word in this order. Nothing here compares the signatures with the class, so
// they need editing by hand along with it.
const char *const Methods[][2] = {
    {"Refresh()", "redraws with `LedOnColor`"},
    {"RunClock(bool on)",
     "starts or stops the clock timer; outside clock mode a running clock only redraws every "
     "800 ms"},
    {"InitProperties()", "the defaults of a new instance, the widget's font as font 0"},
    {"Save(PropertyBag &bag)", "writes every bag key below whose value differs from its default"},
    {"Load(PropertyBag &bag)",
     "reads the keys back without the write guards; a value that does not convert keeps the "
     "field as it was; then the cells are laid out again"},
    {"Font(qint32 index), setFont(qint32 index, FontPtr font)",
     "font `index` itself, shared with the host (null outside 0 .. `FontNum` − 1)"},
    {"Caption(qint32 index), setCaption(qint32 index, CaptionPtr caption)",
     "caption `index` itself, shared with the host; `Caption` outside the list raises "
     "\"Subscript out of range\""},
    {"setRunMode(bool running), runMode()",
     "run mode (the default) lets `Mode`, `FlashEnabled` and a load start the timers; a "
     "designer clears it"},
    {"picture()", "the picture as the last redraw left it"},
    {"clockRunning(), flashRunning()", "whether the clock and the flash timer run"},
};

} // namespace

// The list is built once, on the first call, and every caller shares it. Its order is the order of
// the page's rows. Each name has to be a property known to Qt, because ReferencePage looks it up
// by that name to find type and default.
const std::vector<PropertyNote> &PropertyNotes() {
    static const std::vector<PropertyNote> notes{
        Limited("Mode", "0 clock, 1 number, 2 text; set it first", "0 .. 2",
                "the clock runs in clock mode (in run mode); relayout", 0, 2),
        Note("TimePatten", "the clock's layout: 0 the time, others the date and time",
             "any; written in clock mode only", "relayout"),
        Note("Value", "the number shown",
             "any float, NaN and infinities shown as words; "
             "written in number mode only",
             "redraw, except while flashing in run mode"),
        Note("AlphaText", "the text shown; in the other modes the text last shown",
             "any; written in text mode only", "redraw"),
        Limited("LEDBitNum", "digit cells in number and text mode",
                "1 .. 100, not in clock mode; a load takes 0 .. 100",
                "`DecimalNum` is kept below it; relayout", 1, 100, 1),
        Limited("DecimalNum", "digits after the point",
                "0 and up, stored as at most `LEDBitNum` − 1; a load takes at most 100",
                "redraw in number mode", 0, std::nullopt),
        Note("LeadingZeros", "zeros fill the cells left of the number", "",
             "redraw in number mode"),
        Note("PlusMinuMode",
             "sign: 0 a minus when negative, 1 a plus or a minus, 2 a sign drawn left of the row",
             "any", "relayout"),
        Note("LedOnColor", "lit segments", "", "redraw"),
        Note("LedOffColor", "unlit segments", "", "redraw"),
        Note("FlashEnabled", "the digits blink between the two colours", "",
             "the flash timer starts or stops (in run mode)"),
        Limited("FlashRate", "the flash timer's interval, ms", "0 and up",
                "the new interval, no redraw", 0, std::nullopt),
        Limited("LedType", "segments: 0 pointed hexagons, 1 bevel-cut bars", "0 .. 1", "redraw", 0,
                1),
        Note("Italic", "slanted hexagon segments", "refused while `LedType` is 1", "redraw"),
        Note("ItalicAngle", "the slant, degrees", "any", Manual.toUtf8().constData()),
        Limited("AdjustMode",
                "0: spacing, segments and points follow `LedSize`; 1: the manual values", "0 .. 1",
                "relayout", 0, 1),
        Note("LedSize", "height of a cell, pixels", "any", "relayout"),
        Note("LedPosX", "left of the digit row, pixels", "any", "relayout"),
        Note("LedPosY", "top of the digit row, pixels", "any", "relayout"),
        Limited("HSpace", "gap between cells, pixels", "0 and up", "relayout if `AdjustMode` is 1",
                0, std::nullopt),
        Note("SegmentWidth", "segment thickness, pixels", "any", Manual.toUtf8().constData()),
        Note("SegmentSeparation", "gap between segments, pixels", "any",
             Manual.toUtf8().constData()),
        Limited("DecimalSize", "side of the points and colon dots, pixels", "0 and up",
                Manual.toUtf8().constData(), 0, std::nullopt),
        Note("DecimalPosX", "offset of the points and dots, pixels", "any",
             Manual.toUtf8().constData()),
        Note("DecimalPosY", "offset of the points and dots, pixels", "any",
             Manual.toUtf8().constData()),
        Limited("BorderWidth", "the flat band of the frame, pixels", "0 and up", "redraw", 0,
                std::nullopt),
        Note("BorderColor", "the frame's band", "", "redraw"),
        Note("BorderLight", "the bevels' highlights", "", "redraw"),
        Note("BorderShadow", "the bevels' shadows", "", "redraw"),
        Limited("OutLineStyle", "outer bevel: 1 raised, 2 sunken", "1 .. 2", "redraw", 1, 2),
        Limited("InLineStyle", "inner bevel: 1 raised, 2 sunken", "1 .. 2", "redraw", 1, 2),
        Limited("OutLineWidth", "outer bevel, pixels", "0 and up", "redraw", 0, std::nullopt),
        Limited("InLineWidth", "inner bevel, pixels", "0 and up", "redraw", 0, std::nullopt),
        Note("FontNum", "fonts the captions can name",
             "up to 10000 (more raises \"Out of memory\"); 0 or less: no fonts",
             "new fonts are the widget's; redraw"),
        Note("CaptionNum", "captions drawn over the digits",
             "up to 10000 (more raises \"Out of memory\"); 0 or less: none",
             "new captions are empty; redraw"),
        Note("BackColor", "the background", "", "redraw"),
        Note("BackPicture", "a picture behind everything drawn", "", "redraw"),
        Note("Enabled", "a disabled control raises no events", "", "no redraw"),
        Note("MouseIcon", "the cursor for `MousePointer` 99", "", "no redraw"),
        [] {
            // Built in a lambda because Note has no parameter for the type. The setter takes a
            // 32-bit number while the control keeps 16 bits, so the type is given here instead of
            // being read from the meta-object.
            PropertyNote note = Note("MousePointer", "the cursor shape",
                                     "0 default, 1 .. 15 the standard shapes, 99 `MouseIcon`; "
                                     "others raise \"Invalid property value\"",
                                     "no redraw");
            note.type = QStringLiteral("int16");
            return note;
        }(),
    };
    return notes;
}

QString ReferencePage() {
    QString page;
    // The stream writes into page through a pointer, so page is declared first and outlives it.
    QTextStream out(&page);
    out << "# NumberLED reference\n\n"
           "`Tarvelink::NumberLED` (`#include <tarvelink/numberled.h>`, library `numberled`,\n"
           "CMake package `NumberLED`, pkg-config `numberled`) is a seven-segment LED display\n"
           "widget. This page is made from the control's own tables by the test\n"
           "`ledcontrol_reference`, which fails when the two differ and leaves the page as it\n"
           "should read in the build folder.\n\n"
           "A write that a property refuses changes nothing and tells nothing; an accepted\n"
           "write stores the value, emits `propertyChanged` with the property's name, then does\n"
           "what the last column says. Colours are Windows colour values: `0x00BBGGRR`, or\n"
           "`0x800000nn` for system colour nn. Defaults are those of a new control.\n\n"
           "## Properties\n\n"
           "| Property | Type | Range | Default | Meaning | A write |\n"
           "|---|---|---|---|---|---|\n";
    // A fresh control to read the defaults from; nothing may write to it before the loop. As a
    // widget it needs a running QApplication.
    NumberLED led;
    const QMetaObject &meta = NumberLED::staticMetaObject;
    for (const PropertyNote &note : PropertyNotes()) {
        // A name that Qt does not know gives index -1 and an invalid property, which leaves the
        // row without a proper type and default.
        const QMetaProperty property =
            meta.property(meta.indexOfProperty(note.name.toLatin1().constData()));
        const QString type = note.type.isEmpty() ? TypeText(property) : note.type;
        const QString range = note.range.isEmpty() ? QStringLiteral("any") : note.range;
        out << "| `" << note.name << "` | " << type << " | " << range << " | "
            << ValueText(property.read(&led), &property) << " | " << note.meaning << " | "
            << note.write << " |\n";
    }
    // Font and Caption take an index and so cannot be Qt properties; their rows are written by
    // hand with the same six columns.
    out << "| `Font`(*i*) | font | 0 .. `FontNum` − 1 | the widget's font | the fonts captions "
           "name by `FontID` | redraw |\n"
           "| `Caption`(*i*) | `Caption` | 0 .. `CaptionNum` − 1 | `Text` \"Caption\" at "
           "(0.5, 0.5) in font 0, colour 0x000000 | a text drawn over the digits | redraw |\n";

    out << "\n## Methods\n\n| Method | What it does |\n|---|---|\n";
    for (const auto &method : Methods)
        out << "| `" << method[0] << "` | " << method[1] << " |\n";

    out << "\n## Events\n\nSignals; the arguments are references, as the control received them.\n\n"
           "| Event | Raised on |\n|---|---|\n";
    // Starts at methodOffset to leave out the signals inherited from QWidget; slots and invokable
    // methods are then skipped by their type.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        QStringList parameters;
        for (int p = 0; p < method.parameterCount(); ++p)
            parameters << ParameterText(method.parameterTypes()[p], method.parameterNames()[p]);
        const QByteArray name = method.name();
        const char *raisedWhen = "";
        for (const EventNote &note : EventNotes) {
            // Compares the characters, not the pointers, since name is a QByteArray. Overloads of
            // a signal would share one explanation.
            if (name == note.name)
                raisedWhen = note.raisedWhen;
        }
        out << "| `" << name << '(' << parameters.join(QStringLiteral(", ")) << ")` | "
            << raisedWhen << " |\n";
    }

    out << "\n## Property bag keys\n\n"
           "`Save` writes these keys in this order, leaving out each value equal to its "
           "default;\n`Load` reads them back. *i* is written in plain decimal from 0, below "
           "`FontNum` "
           "for the\nfont keys and below `CaptionNum` for the caption keys.\n\n"
           "| Key | Type | Default |\n|---|---|---|\n";
    // Prints the key as given, so callers add the backticks. That lets the caption rows put the
    // index after the closing one, as in a quoted key followed by *i*.
    const auto row = [&](const QString &key, const QVariant &byDefault) {
        out << "| " << key << " | " << BagTypeText(byDefault) << " | " << ValueText(byDefault)
            << " |\n";
    };
    const auto quoted = [](const QString &key) {
        return QLatin1Char('`') + key + QLatin1Char('`');
    };
    // The text above promises the order in which Save writes: plain properties, fonts, captions,
    // then the pointer entries. These loops have to change together with Save.
    for (const NumberLEDPrivate::BagEntry &entry : NumberLEDPrivate::PropertyEntries())
        row(quoted(entry.key), entry.byDefault);
    out << "| `Font`*i* | font | the widget's font |\n";
    for (const NumberLEDPrivate::CaptionEntry &entry : NumberLEDPrivate::CaptionEntries())
        row(quoted(entry.key) + QStringLiteral("*i*"), entry.byDefault);
    for (const NumberLEDPrivate::BagEntry &entry : NumberLEDPrivate::PointerEntries())
        row(quoted(entry.key), entry.byDefault);
    return page;
}

} // namespace Tarvelink
