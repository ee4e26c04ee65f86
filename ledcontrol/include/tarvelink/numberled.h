#pragma once

// The NumberLED control for host programs. It names only Qt and the
// standard library: what draws the control stays inside libnumberled.

#include <QFont>
#include <QImage>
#include <QMetaType>
#include <QPixmap>
#include <QScopedPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <QtGlobal>
#include <memory>

#if defined(NUMBERLED_LIBRARY)
#define NUMBERLED_EXPORT Q_DECL_EXPORT
#else
#define NUMBERLED_EXPORT Q_DECL_IMPORT
#endif

namespace Tarvelink {

// A Windows colour value: 0x00BBGGRR, or 0x800000nn for system colour nn.
using WinColor = quint32;

// A free text the LED control draws over its digits. The control shares the
// object with its host, so a change made here shows at the control's next
// redraw.
class NUMBERLED_EXPORT Caption {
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

// The host's store of named values that the LED control saves into and
// loads from. Values travel as QVariants of the default's type: int32 and
// 16-bit integers, uint for colours, bool, float, QString, QFont, QImage.
class NUMBERLED_EXPORT PropertyBag {
public:
    virtual ~PropertyBag();

    // The value stored under name converted to the default's type, or the
    // default when nothing is stored. A stored value that does not convert
    // raises an exception derived from std::exception ("Type mismatch").
    virtual QVariant ReadProperty(const QString &name, const QVariant &defaultValue) = 0;
    // Stores value under name; a value equal to the default is not stored
    // (and one stored before is dropped, so a reload yields the default).
    virtual void WriteProperty(const QString &name, const QVariant &value,
                               const QVariant &defaultValue) = 0;
};

using CaptionPtr = std::shared_ptr<Caption>;
using FontPtr = std::shared_ptr<QFont>;

class NumberLEDPrivate;

// A seven-segment LED display: a clock, a number or a short text in a row of
// digit cells inside a bevelled frame, with flashing and free text captions.
// Every write of a property checks its guard, stores, tells the host through
// propertyChanged and then redraws or lays the cells out again; every visible
// change is one full redraw into the surface and one refresh. The errors it
// raises ("Out of memory", "Overflow", ...) derive from std::exception; their
// what() is the text in quotes below. docs/numberled.md lists every property.
class NUMBERLED_EXPORT NumberLED : public QWidget {
    Q_OBJECT
    Q_PROPERTY(DisplayMode Mode READ modeProperty WRITE setModeProperty)
    Q_PROPERTY(int TimePatten READ TimePatten WRITE setTimePatten)
    // A double to the meta-object so .ui files and Designer can carry it; stored as a float.
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(QString AlphaText READ AlphaText WRITE setAlphaText)
    Q_PROPERTY(int LEDBitNum READ LEDBitNum WRITE setLEDBitNum)
    Q_PROPERTY(int DecimalNum READ DecimalNum WRITE setDecimalNum)
    Q_PROPERTY(bool LeadingZeros READ LeadingZeros WRITE setLeadingZeros)
    Q_PROPERTY(int PlusMinuMode READ PlusMinuMode WRITE setPlusMinuMode)
    Q_PROPERTY(uint LedOnColor READ LedOnColor WRITE setLedOnColor)
    Q_PROPERTY(uint LedOffColor READ LedOffColor WRITE setLedOffColor)
    Q_PROPERTY(bool FlashEnabled READ FlashEnabled WRITE setFlashEnabled)
    Q_PROPERTY(int FlashRate READ FlashRate WRITE setFlashRate)
    Q_PROPERTY(SegmentStyle LedType READ ledTypeProperty WRITE setLedTypeProperty)
    Q_PROPERTY(bool Italic READ Italic WRITE setItalic)
    Q_PROPERTY(int ItalicAngle READ ItalicAngle WRITE setItalicAngle)
    Q_PROPERTY(GeometryMode AdjustMode READ adjustModeProperty WRITE setAdjustModeProperty)
    Q_PROPERTY(int LedSize READ LedSize WRITE setLedSize)
    Q_PROPERTY(int LedPosX READ LedPosX WRITE setLedPosX)
    Q_PROPERTY(int LedPosY READ LedPosY WRITE setLedPosY)
    Q_PROPERTY(int HSpace READ HSpace WRITE setHSpace)
    Q_PROPERTY(int SegmentWidth READ SegmentWidth WRITE setSegmentWidth)
    Q_PROPERTY(int SegmentSeparation READ SegmentSeparation WRITE setSegmentSeparation)
    Q_PROPERTY(int DecimalSize READ DecimalSize WRITE setDecimalSize)
    Q_PROPERTY(int DecimalPosX READ DecimalPosX WRITE setDecimalPosX)
    Q_PROPERTY(int DecimalPosY READ DecimalPosY WRITE setDecimalPosY)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE metaBorderWidth)
    Q_PROPERTY(uint BorderColor READ BorderColor WRITE metaBorderColor)
    Q_PROPERTY(uint BorderLight READ BorderLight WRITE metaBorderLight)
    Q_PROPERTY(uint BorderShadow READ BorderShadow WRITE metaBorderShadow)
    Q_PROPERTY(int OutLineStyle READ OutLineStyle WRITE metaOutLineStyle)
    Q_PROPERTY(int InLineStyle READ InLineStyle WRITE metaInLineStyle)
    Q_PROPERTY(int OutLineWidth READ OutLineWidth WRITE metaOutLineWidth)
    Q_PROPERTY(int InLineWidth READ InLineWidth WRITE metaInLineWidth)
    Q_PROPERTY(int FontNum READ FontNum WRITE metaFontNum)
    Q_PROPERTY(int CaptionNum READ CaptionNum WRITE metaCaptionNum)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QPixmap BackPicture READ BackPicture WRITE setBackPicture)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(QPixmap MouseIcon READ MouseIcon WRITE metaMouseIcon)
    // An int, the type Designer edits; the bag keeps its 16-bit form.
    Q_PROPERTY(int MousePointer READ MousePointer WRITE metaMousePointer)

public:
    // Names of the values of Mode, LedType and AdjustMode for Designer and
    // .ui files. The properties stay int32: a loaded value without a name
    // is kept as it is.
    enum DisplayMode : qint32 { ClockMode = 0, NumberMode = 1, TextMode = 2 };
    Q_ENUM(DisplayMode)
    enum SegmentStyle : qint32 { HexagonSegments = 0, BevelSegments = 1 };
    Q_ENUM(SegmentStyle)
    enum GeometryMode : qint32 { DerivedGeometry = 0, ManualGeometry = 1 };
    Q_ENUM(GeometryMode)

    explicit NumberLED(QWidget *parent = nullptr);
    ~NumberLED() override;

    qint32 Mode() const;
    void setMode(qint32 mode);
    qint32 TimePatten() const;
    void setTimePatten(qint32 timePatten);
    float Value() const;
    void setValue(float value);
    QString AlphaText() const;
    void setAlphaText(const QString &text);
    qint32 LEDBitNum() const;
    void setLEDBitNum(qint32 count);
    qint32 DecimalNum() const;
    void setDecimalNum(qint32 count);
    bool LeadingZeros() const;
    void setLeadingZeros(bool on);
    qint32 PlusMinuMode() const;
    void setPlusMinuMode(qint32 mode);
    WinColor LedOnColor() const;
    void setLedOnColor(WinColor color);
    WinColor LedOffColor() const;
    void setLedOffColor(WinColor color);
    bool FlashEnabled() const;
    void setFlashEnabled(bool on);
    qint32 FlashRate() const;
    void setFlashRate(qint32 ms);
    qint32 LedType() const;
    void setLedType(qint32 type);
    bool Italic() const;
    void setItalic(bool on);
    qint32 ItalicAngle() const;
    void setItalicAngle(qint32 degrees);
    qint32 AdjustMode() const;
    void setAdjustMode(qint32 mode);
    qint32 LedSize() const;
    void setLedSize(qint32 size);
    qint32 LedPosX() const;
    void setLedPosX(qint32 x);
    qint32 LedPosY() const;
    void setLedPosY(qint32 y);
    qint32 HSpace() const;
    void setHSpace(qint32 space);
    qint32 SegmentWidth() const;
    void setSegmentWidth(qint32 width);
    qint32 SegmentSeparation() const;
    void setSegmentSeparation(qint32 separation);
    qint32 DecimalSize() const;
    void setDecimalSize(qint32 size);
    qint32 DecimalPosX() const;
    void setDecimalPosX(qint32 x);
    qint32 DecimalPosY() const;
    void setDecimalPosY(qint32 y);

    // From here to CaptionNum a failure of the redraw goes to the caller.
    qint32 BorderWidth() const;
    void setBorderWidth(qint32 width);
    WinColor BorderColor() const;
    void setBorderColor(WinColor color);
    WinColor BorderLight() const;
    void setBorderLight(WinColor color);
    WinColor BorderShadow() const;
    void setBorderShadow(WinColor color);
    qint32 OutLineStyle() const;
    void setOutLineStyle(qint32 style);
    qint32 InLineStyle() const;
    void setInLineStyle(qint32 style);
    qint32 OutLineWidth() const;
    void setOutLineWidth(qint32 width);
    qint32 InLineWidth() const;
    void setInLineWidth(qint32 width);
    // Counts above this raise "Out of memory" instead of exhausting it.
    static constexpr qint32 MaxListSize = 10000;
    qint32 FontNum() const;
    void setFontNum(qint32 count);
    qint32 CaptionNum() const;
    void setCaptionNum(qint32 count);
    // The font object itself (shared with the host), or nullptr outside
    // 0 .. FontNum - 1.
    FontPtr Font(qint32 index);
    // Refused outside 0 .. FontNum - 1; notifies "Font" + index.
    void setFont(qint32 index, FontPtr font);
    using QWidget::setFont;
    // The caption object itself; an index outside the array raises
    // "Subscript out of range".
    CaptionPtr Caption(qint32 index);
    // Refused outside 0 .. CaptionNum - 1.
    void setCaption(qint32 index, CaptionPtr caption);

    // The surface's own settings, which the control forwards.
    WinColor BackColor() const;
    void setBackColor(WinColor color);
    QPixmap BackPicture() const;
    void setBackPicture(const QPixmap &picture);
    bool Enabled() const;
    void setEnabled(bool on);
    QPixmap MouseIcon() const;
    void setMouseIcon(const QPixmap &icon);
    qint16 MousePointer() const;
    // 0 default, 1 to 15 the standard shapes, 99 the MouseIcon; a value
    // outside 16 bits raises "Overflow", any other "Invalid property value".
    void setMousePointer(qint32 pointer);

    void Refresh();
    void RunClock(bool mode);

    // The defaults of a new instance, the host's font as font 0.
    void InitProperties();
    void Save(PropertyBag &bag);
    void Load(PropertyBag &bag);

    // Run mode (the default) starts the timers; a designer clears it.
    void setRunMode(bool running);
    bool runMode() const;

    // The picture as the last redraw left it, at the screen's resolution.
    QImage picture() const;
    bool clockRunning() const;
    bool flashRunning() const;

signals:
    void propertyChanged(const QString &name);
    void Click();
    void DblClick();
    void KeyDown(qint16 &KeyCode, qint16 &Shift);
    void KeyPress(qint16 &KeyAscii);
    void KeyUp(qint16 &KeyCode, qint16 &Shift);
    void MouseDown(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseMove(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseUp(qint16 &Button, qint16 &Shift, float &X, float &Y);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // Writes through the meta-object (Designer, .ui files, setProperty): a
    // value the setter raises an error for is refused with a warning, and
    // nothing is thrown into Qt.
    DisplayMode modeProperty() const;
    void setModeProperty(DisplayMode mode) { setMode(mode); }
    SegmentStyle ledTypeProperty() const;
    void setLedTypeProperty(SegmentStyle type) { setLedType(type); }
    GeometryMode adjustModeProperty() const;
    void setAdjustModeProperty(GeometryMode mode) { setAdjustMode(mode); }

    template <class T, class Setter>
    void writeFromMetaObject(const char *name, const T &value, Setter set);
    void metaBorderWidth(qint32 width);
    void metaBorderColor(WinColor color);
    void metaBorderLight(WinColor color);
    void metaBorderShadow(WinColor color);
    void metaOutLineStyle(qint32 style);
    void metaInLineStyle(qint32 style);
    void metaOutLineWidth(qint32 width);
    void metaInLineWidth(qint32 width);
    void metaFontNum(qint32 count);
    void metaCaptionNum(qint32 count);
    void metaMouseIcon(const QPixmap &icon);
    void metaMousePointer(qint32 pointer);

    void Surface_Resize();
    void timFlash_Timer();
    void timClock_Timer();
    void RedrawControl(WinColor color);
    void DrawCaptions();
    void DrawFrame(qint32 inLineStyle, qint32 outLineStyle);

    void notify(const QString &name);
    void redraw();
    void applyCursor(qint16 pointer);
    void syncSurface();
    void loadFonts(PropertyBag &bag);
    void loadCaptions(PropertyBag &bag);

    friend class NumberLEDPrivate;
    QScopedPointer<NumberLEDPrivate> d;
};

} // namespace Tarvelink
