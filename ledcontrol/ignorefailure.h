#pragma once

#include <exception>

namespace Tarvelink {

// Writes that never report an error run each step through this: a failed
// notification, timer, relayout or redraw does not stop the next step.
template <class Step> void IgnoreFailure(Step step) {
    try {
        step();
    } catch (const std::exception &) {
    }
}

} // namespace Tarvelink
