/*
 * Stores a caption's font index, keeping the previous one when given a negative.
 */
#include "numberled.h"

namespace Tarvelink {

void Caption::setFontID(qint32 fontId) {
    if (fontId < 0)
        return;
    m_fontId = fontId;
}

} // namespace Tarvelink
