#pragma once

#include "caption.h"
#include "digitcell.h"
#include "displaytext.h"
#include "ledlayout.h"
#include "ledproperties.h"
#include "ledstyle.h"
#include "platform/core/sendtimer.h"
#include "platform/gui/drawingsurface.h"
#include "platform/gui/wincolor.h"
#include "propertybag.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace Tarvelink {

using CaptionPtr = std::shared_ptr<Caption>;
using FontPtr = std::shared_ptr<QFont>;

// A seven-segment LED display: a clock, a number or a short text in a row of
// digit cells inside a bevelled frame, with flashing and free text captions.
// Every write of a property checks its guard, stores, tells the host through
// propertyChanged and then redraws or lays the cells out again; every visible
// change is one full redraw into the surface and one refresh.
class NumberLED : public QWidget {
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

    qint32 Mode() const { return m_props.Mode; }
    void setMode(qint32 mode);
    qint32 TimePatten() const { return m_props.TimePatten; }
    void setTimePatten(qint32 timePatten);
    float Value() const { return m_props.Value; }
    void setValue(float value);
    QString AlphaText() const { return m_props.AlphaText; }
    void setAlphaText(const QString &text);
    qint32 LEDBitNum() const { return m_props.LEDBitNum; }
    void setLEDBitNum(qint32 count);
    qint32 DecimalNum() const { return m_props.DecimalNum; }
    void setDecimalNum(qint32 count);
    bool LeadingZeros() const { return m_props.LeadingZeros; }
    void setLeadingZeros(bool on);
    qint32 PlusMinuMode() const { return m_props.PlusMinuMode; }
    void setPlusMinuMode(qint32 mode);
    WinColor LedOnColor() const { return m_props.LedOnColor; }
    void setLedOnColor(WinColor color);
    WinColor LedOffColor() const { return m_props.LedOffColor; }
    void setLedOffColor(WinColor color);
    bool FlashEnabled() const { return m_props.FlashEnabled; }
    void setFlashEnabled(bool on);
    qint32 FlashRate() const { return m_timFlash.interval(); }
    void setFlashRate(qint32 ms);
    qint32 LedType() const { return m_props.LedType; }
    void setLedType(qint32 type);
    bool Italic() const { return m_props.Italic; }
    void setItalic(bool on);
    qint32 ItalicAngle() const { return m_props.ItalicAngle; }
    void setItalicAngle(qint32 degrees);
    qint32 AdjustMode() const { return m_props.AdjustMode; }
    void setAdjustMode(qint32 mode);
    qint32 LedSize() const { return m_props.LedSize; }
    void setLedSize(qint32 size);
    qint32 LedPosX() const { return m_props.LedPosX; }
    void setLedPosX(qint32 x);
    qint32 LedPosY() const { return m_props.LedPosY; }
    void setLedPosY(qint32 y);
    qint32 HSpace() const { return m_props.HSpace; }
    void setHSpace(qint32 space);
    qint32 SegmentWidth() const { return m_props.SegmentWidth; }
    void setSegmentWidth(qint32 width);
    qint32 SegmentSeparation() const { return m_props.SegmentSeparation; }
    void setSegmentSeparation(qint32 separation);
    qint32 DecimalSize() const { return m_props.DecimalSize; }
    void setDecimalSize(qint32 size);
    qint32 DecimalPosX() const { return m_props.DecimalPosX; }
    void setDecimalPosX(qint32 x);
    qint32 DecimalPosY() const { return m_props.DecimalPosY; }
    void setDecimalPosY(qint32 y);

    // From here to CaptionNum a failure of the redraw goes to the caller.
    qint32 BorderWidth() const { return m_props.BorderWidth; }
    void setBorderWidth(qint32 width);
    WinColor BorderColor() const { return m_props.BorderColor; }
    void setBorderColor(WinColor color);
    WinColor BorderLight() const { return m_props.BorderLight; }
    void setBorderLight(WinColor color);
    WinColor BorderShadow() const { return m_props.BorderShadow; }
    void setBorderShadow(WinColor color);
    qint32 OutLineStyle() const { return m_props.OutLineStyle; }
    void setOutLineStyle(qint32 style);
    qint32 InLineStyle() const { return m_props.InLineStyle; }
    void setInLineStyle(qint32 style);
    qint32 OutLineWidth() const { return m_props.OutLineWidth; }
    void setOutLineWidth(qint32 width);
    qint32 InLineWidth() const { return m_props.InLineWidth; }
    void setInLineWidth(qint32 width);
    // Counts above this raise "Out of memory" instead of exhausting it.
    static constexpr qint32 MaxListSize = 10000;
    qint32 FontNum() const { return m_props.FontNum; }
    void setFontNum(qint32 count);
    qint32 CaptionNum() const { return m_props.CaptionNum; }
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
    WinColor BackColor() const { return m_surface.backColor(); }
    void setBackColor(WinColor color);
    QPixmap BackPicture() const { return QPixmap::fromImage(m_surface.backPicture()); }
    void setBackPicture(const QPixmap &picture);
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void setEnabled(bool on);
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap &icon);
    qint16 MousePointer() const { return m_mousePointer; }
    // 0 default, 1 to 15 the standard shapes, 99 the MouseIcon; a value
    // outside 16 bits raises "Overflow", any other "Invalid property value".
    void setMousePointer(qint32 pointer);

    void Refresh();
    void RunClock(bool mode);

    // The defaults of a new instance, the host's font as font 0.
    void InitProperties();
    void Save(PropertyBag &bag);
    void Load(PropertyBag &bag);

    void setClock(LocalClock clock) { m_clock = std::move(clock); }

    // Run mode (the default) starts the timers; a designer clears it.
    void setRunMode(bool running) { m_runMode = running; }
    bool runMode() const { return m_runMode; }

    DrawingSurface &surface() { return m_surface; }
    const std::vector<DigitCell> &DigitCells() const { return m_cells; }
    WinColor LitColor() const { return m_litColor; }
    bool clockRunning() const { return m_timClock.enabled(); }
    bool flashRunning() const { return m_timFlash.enabled(); }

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
    DisplayMode modeProperty() const { return DisplayMode(m_props.Mode); }
    void setModeProperty(DisplayMode mode) { setMode(mode); }
    SegmentStyle ledTypeProperty() const { return SegmentStyle(m_props.LedType); }
    void setLedTypeProperty(SegmentStyle type) { setLedType(type); }
    GeometryMode adjustModeProperty() const { return GeometryMode(m_props.AdjustMode); }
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
    void redraw() { RedrawControl(m_props.LedOnColor); }
    void applyCursor(qint16 pointer);
    void syncSurface();
    LedStyle style() const;
    CellLayout cellLayout() const;
    FontPtr fontEntry(qint32 index);
    CaptionPtr captionEntry(qint32 index);
    void loadFonts(PropertyBag &bag);
    void loadCaptions(PropertyBag &bag);

    // One key of the property bag: its default, the value to save, and how
    // a loaded value is taken (none for the counts, loaded with their lists).
    struct BagEntry {
        QString key;
        QVariant byDefault;
        std::function<QVariant(const NumberLED &)> read;
        std::function<void(NumberLED &, const QVariant &)> load;
    };
    static const std::vector<BagEntry> &PropertyEntries();
    static const std::vector<BagEntry> &PointerEntries();

    LedProperties m_props;
    std::vector<FontPtr> m_fonts;
    std::vector<CaptionPtr> m_captions;
    std::vector<DigitCell> m_cells;
    WinColor m_litColor = 0;
    WinColor m_flashColor = 0;

    QPixmap m_mouseIcon;
    qint16 m_mousePointer = 0;
    LocalClock m_clock;
    bool m_runMode = true;
    bool m_afterDoubleClick = false;
    DrawingSurface m_surface;
    SendTimer m_timFlash;
    SendTimer m_timClock;
};

} // namespace Tarvelink
