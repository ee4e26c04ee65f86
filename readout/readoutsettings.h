#pragma once

#include "channel.h"
#include "charthistory.h"
#include "terminal/settingsfile.h"
#include "valuehistory.h"

#include <QRect>
#include <QString>

namespace Tarvelink {

// Lanes: a strip of its own for each channel, scaled to its values; Shared:
// one axis for all.
enum class ChartLayout { Lanes, Shared };

// The [Readout] section: the Readout window's place and size, its chart
// span and layout, the values it keeps, alarm colour and channels. Without
// the section the window opens at its default place and sets its channels
// up from the lines.
struct ReadoutSettings {
    QRect Geometry; // empty: the default place
    ChartSpan Span = ChartSpan::TenSeconds;
    ChartLayout Layout = ChartLayout::Lanes;
    qsizetype HistoryPoints = ValueHistory::DefaultLimit; // per channel
    WinColor AlarmColor = RGBColor(255, 0, 0);
    ChannelList Channels;

    bool operator==(const ReadoutSettings &) const = default;
};

// Missing or unreadable values read as their defaults; a channel keeps what
// of it reads.
ReadoutSettings ReadReadoutSettings(const QString &path);
ProfileSection ReadoutSettingsSection(const ReadoutSettings &settings);

} // namespace Tarvelink
