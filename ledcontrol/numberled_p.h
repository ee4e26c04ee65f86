#pragma once

#include "digitcell.h"
#include "displaytext.h"
#include "ledlayout.h"
#include "ledproperties.h"
#include "ledstyle.h"
#include "numberled.h"
#include "platform/core/sendtimer.h"
#include "platform/gui/drawingsurface.h"

#include <QPixmap>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

namespace Tarvelink {

// What NumberLED holds besides its Qt widget: the properties, the lists of
// fonts and captions, the cells, the drawing surface and the two timers.
// Tests and the control's own files reach it through of().
class NumberLEDPrivate {
public:
    static NumberLEDPrivate &of(NumberLED &led) { return *led.d; }
    static const NumberLEDPrivate &of(const NumberLED &led) { return *led.d; }

    LedStyle style() const;
    CellLayout cellLayout() const;
    // The entry itself, made empty when the list holds none at index.
    FontPtr fontEntry(qint32 index);
    CaptionPtr captionEntry(qint32 index);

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
    // The five keys of caption i are these names followed by i; their
    // defaults are the bag's, not the values of a new caption.
    struct CaptionEntry {
        QString key;
        QVariant byDefault;
        QVariant (*read)(const Caption &);
        void (*load)(Caption &, const QVariant &);
    };
    static const std::array<CaptionEntry, 5> &CaptionEntries();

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
