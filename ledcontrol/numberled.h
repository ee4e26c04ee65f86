#pragma once

#include "caption.h"
#include "digitcell.h"
#include "displaytext.h"
#include "drawingsurface.h"
#include "ledlayout.h"
#include "ledstyle.h"
#include "propertybag.h"
#include "sendtimer.h"
#include "wincolor.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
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
    Q_PROPERTY(int Mode READ Mode WRITE setMode)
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
    Q_PROPERTY(int LedType READ LedType WRITE setLedType)
    Q_PROPERTY(bool Italic READ Italic WRITE setItalic)
    Q_PROPERTY(int ItalicAngle READ ItalicAngle WRITE setItalicAngle)
    Q_PROPERTY(int AdjustMode READ AdjustMode WRITE setAdjustMode)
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
    explicit NumberLED(QWidget *parent = nullptr);

    qint32 Mode() const { return m_mode; }
    void setMode(qint32 mode);
    qint32 TimePatten() const { return m_timePatten; }
    void setTimePatten(qint32 timePatten);
    float Value() const { return m_value; }
    void setValue(float value);
    QString AlphaText() const { return m_alphaText; }
    void setAlphaText(const QString &text);
    qint32 LEDBitNum() const { return m_ledBitNum; }
    void setLEDBitNum(qint32 count);
    qint32 DecimalNum() const { return m_decimalNum; }
    void setDecimalNum(qint32 count);
    bool LeadingZeros() const { return m_leadingZeros; }
    void setLeadingZeros(bool on);
    qint32 PlusMinuMode() const { return m_plusMinuMode; }
    void setPlusMinuMode(qint32 mode);
    WinColor LedOnColor() const { return m_ledOnColor; }
    void setLedOnColor(WinColor color);
    WinColor LedOffColor() const { return m_ledOffColor; }
    void setLedOffColor(WinColor color);
    bool FlashEnabled() const { return m_flashEnabled; }
    void setFlashEnabled(bool on);
    qint32 FlashRate() const { return m_timFlash.interval(); }
    void setFlashRate(qint32 ms);
    qint32 LedType() const { return m_ledType; }
    void setLedType(qint32 type);
    bool Italic() const { return m_italic; }
    void setItalic(bool on);
    qint32 ItalicAngle() const { return m_italicAngle; }
    void setItalicAngle(qint32 degrees);
    qint32 AdjustMode() const { return m_adjustMode; }
    void setAdjustMode(qint32 mode);
    qint32 LedSize() const { return m_ledSize; }
    void setLedSize(qint32 size);
    qint32 LedPosX() const { return m_ledPosX; }
    void setLedPosX(qint32 x);
    qint32 LedPosY() const { return m_ledPosY; }
    void setLedPosY(qint32 y);
    qint32 HSpace() const { return m_hSpace; }
    void setHSpace(qint32 space);
    qint32 SegmentWidth() const { return m_segmentWidth; }
    void setSegmentWidth(qint32 width);
    qint32 SegmentSeparation() const { return m_segmentSeparation; }
    void setSegmentSeparation(qint32 separation);
    qint32 DecimalSize() const { return m_decimalSize; }
    void setDecimalSize(qint32 size);
    qint32 DecimalPosX() const { return m_decimalPosX; }
    void setDecimalPosX(qint32 x);
    qint32 DecimalPosY() const { return m_decimalPosY; }
    void setDecimalPosY(qint32 y);

    // From here to CaptionNum a failure of the redraw goes to the caller.
    qint32 BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(qint32 width);
    WinColor BorderColor() const { return m_borderColor; }
    void setBorderColor(WinColor color);
    WinColor BorderLight() const { return m_borderLight; }
    void setBorderLight(WinColor color);
    WinColor BorderShadow() const { return m_borderShadow; }
    void setBorderShadow(WinColor color);
    qint32 OutLineStyle() const { return m_outLineStyle; }
    void setOutLineStyle(qint32 style);
    qint32 InLineStyle() const { return m_inLineStyle; }
    void setInLineStyle(qint32 style);
    qint32 OutLineWidth() const { return m_outLineWidth; }
    void setOutLineWidth(qint32 width);
    qint32 InLineWidth() const { return m_inLineWidth; }
    void setInLineWidth(qint32 width);
    // Counts above this raise "Out of memory" instead of exhausting it.
    static constexpr qint32 MaxListSize = 10000;
    qint32 FontNum() const { return m_fontNum; }
    void setFontNum(qint32 count);
    qint32 CaptionNum() const { return m_captionNum; }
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
    void redraw() { RedrawControl(m_ledOnColor); }
    void applyCursor(qint16 pointer);
    void syncSurface();
    LedStyle style() const;
    CellLayout cellLayout() const;
    FontPtr fontEntry(qint32 index);
    CaptionPtr captionEntry(qint32 index);
    void loadFonts(PropertyBag &bag);
    void loadCaptions(PropertyBag &bag);

    qint32 m_mode = 2;
    qint32 m_timePatten = 0;
    float m_value = 0;
    qint32 m_ledBitNum = 7;
    qint32 m_decimalNum = 1;
    WinColor m_ledOffColor = 0xFF0000;
    WinColor m_ledOnColor = 0x00FFFF;
    QString m_alphaText = QStringLiteral("qelvora");
    qint32 m_ledType = 1;
    bool m_italic = false;
    bool m_leadingZeros = false;
    qint32 m_plusMinuMode = 0;
    bool m_flashEnabled = false;
    qint32 m_adjustMode = 1;
    qint32 m_ledSize = 60;
    qint32 m_ledPosX = 10;
    qint32 m_ledPosY = 10;
    qint32 m_segmentWidth = 8;
    qint32 m_segmentSeparation = 2;
    qint32 m_hSpace = 14;
    qint32 m_decimalSize = 10;
    qint32 m_decimalPosX = 0;
    qint32 m_decimalPosY = 0;
    qint32 m_italicAngle = 86;
    qint32 m_borderWidth = 1;
    WinColor m_borderColor = 0x8000000F;
    WinColor m_borderLight = 0xFFFFFF;
    WinColor m_borderShadow = 0x80000010;
    qint32 m_inLineStyle = 2;
    qint32 m_outLineStyle = 1;
    qint32 m_outLineWidth = 2;
    qint32 m_inLineWidth = 3;
    std::vector<FontPtr> m_fonts;
    std::vector<CaptionPtr> m_captions;
    qint32 m_fontNum = 1;
    qint32 m_captionNum = 0;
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
