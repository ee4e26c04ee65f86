#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace Tarvelink {

constexpr int CreditLength = 34;
constexpr std::uint8_t CreditKey = 0x5A;

// The credit text, scrambled: stored byte j = (255 - code j) XOR CreditKey.
// Kept scrambled so it does not stand in the binary as plain text.
constexpr std::array<std::uint8_t, CreditLength> CreditTable = {
    0xF1, 0xC4, 0xD7, 0xD3, 0xC0, 0xC9, 0xCC, 0xCB, 0xCE, 0x85, 0xD6, 0xC0,
    0xD7, 0xCC, 0xC4, 0xC9, 0x85, 0xD1, 0xC0, 0xD7, 0xC8, 0xCC, 0xCB, 0xC4,
    0xC9, 0x89, 0x85, 0x97, 0x95, 0x97, 0x93, 0x85, 0x9F, 0x8C};

// Each character code is 255 - (stored byte XOR CreditKey), decoded from
// Windows-1252.
QString BuildCreditText();

} // namespace Tarvelink
