#include "terminal/sendline.h"
#include "platform/core/ansi.h"

#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

// Any line typed into the send line, in either mode and with any ending,
// gives bytes or one refusal and never raises: a Text line is its
// Windows-1252 bytes and the ending, a Hex line at most one byte a
// character.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const auto mode = (data[0] & 1) != 0 ? SendLineMode::Hex : SendLineMode::Text;
    const auto ending = LineEnding((data[0] >> 1) & 3);
    const QString text = DecodeAnsi(QByteArrayView(data + 1, qsizetype(size - 1)));
    const SendLineBytes line = ParseSendLine(text, mode, ending);
    const bool refused = !line.refusal.isEmpty();
    if (refused && !line.bytes.isEmpty())
        std::abort();
    if (mode == SendLineMode::Text &&
        (refused || line.bytes != EncodeAnsi(text) + LineEndingBytes(ending)))
        std::abort();
    if (mode == SendLineMode::Hex && line.bytes.size() > text.size())
        std::abort();
    return 0;
}
