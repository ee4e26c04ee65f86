#pragma once

#include <QDeadlineTimer>

namespace Tarvelink {

// One display frame in milliseconds.
constexpr int FrameMs = 16;

// What is read rather than watched, a count or a scroll bar, changes with
// every block at line rate; drawn at every frame it costs a quarter of what
// the program spends, while every fourth frame, fifteen times a second,
// reads as smoothly.
constexpr int CountFrames = 4;

// Milliseconds to the next frame boundary of one clock that every widget of
// the program shares, so that a window's parts due within the same frame
// are shown together in one flush rather than each in its own.
inline int MsToNextFrame() {
    const qint64 now = QDeadlineTimer::current(Qt::PreciseTimer).deadline();
    return int(FrameMs - now % FrameMs);
}

// Milliseconds to the end of the CountFrames frames that begin with the
// next one.
inline int MsToNextCount() {
    return MsToNextFrame() + (CountFrames - 1) * FrameMs;
}

} // namespace Tarvelink
