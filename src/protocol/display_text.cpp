/*
 * Turns the data bytes of a read reply into display texts. The start address text gives an offset,
 * and a register's position plus that offset picks its slot, which in turn sets the number of
 * decimals. Registers that fall outside the slots are still listed, but without a text.
 */
#include "protocol/display_text.h"

#include "protocol/number_text.h"

#include <algorithm>
#include <array>

namespace display {
namespace {

constexpr std::array<int, kSlotCount> kSlotDecimals = {0, 2, 4, 2};

constexpr int kByteCountIndex = 2;
constexpr int kFirstDataIndex = 3;

} // namespace

std::uint16_t ReplyWord(std::span<const std::uint8_t> reply, int first)
{
    const auto byteAt = [reply](long long index) -> unsigned {
        return index >= 0 && static_cast<std::size_t>(index) < reply.size() ? reply[static_cast<std::size_t>(index)] : 0;
    };
    return static_cast<std::uint16_t>(256 * byteAt(first) + byteAt(first + 1LL));
}

std::string FixedPointText(std::uint16_t value, int decimals)
{
    if (decimals == 0)
        return std::to_string(value);
    unsigned divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    // The remainder loses its leading zeros as text, so they are put back: 1205 with 2 decimals
    // leaves 5, which is padded to "05" and gives "12.05".
    const std::string fraction = std::to_string(value % divisor);
    return std::to_string(value / divisor) + '.'
        + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
}

std::string SlotText(int slot, std::uint16_t value)
{
    return FixedPointText(value, kSlotDecimals.at(static_cast<std::size_t>(slot)));
}

int SlotOffset(std::string_view startIdText)
{
    // A reply holds at most 127 registers, so a start beyond ±1000 puts all
    // of them outside the slots just as the unclamped value would, while the
    // clamped one keeps 2 × (s − 1) exact and within int.
    constexpr double kStartLimit = 1000;
    const std::optional<double> start = numtext::WholePartOf(startIdText);
    if (!start || *start == 0)
        return 0;
    return 2 * (static_cast<int>(std::clamp(*start, -kStartLimit, kStartLimit)) - 1);
}

std::vector<RegisterShown> MeasurementRegisters(std::span<const std::uint8_t> reply, int offset)
{
    std::vector<RegisterShown> registers;
    // The byte count must have arrived before it is read below.
    if (reply.size() <= kByteCountIndex)
        return registers;
    const int lastCounted = kByteCountIndex + reply[kByteCountIndex];
    const int lastReceived = static_cast<int>(reply.size()) - 1;
    const int last = std::min(lastCounted, lastReceived);
    // Both bytes of a register must lie at or before last: a byte count of 4 with 6 bytes received
    // gives last = 5, so only the register in bytes 3 and 4 is listed.
    for (int k = 0; kFirstDataIndex + 2 * k + 1 <= last; ++k) {
        RegisterShown shown{k, std::nullopt, {}};
        const long long slot = static_cast<long long>(offset) + k; // any offset, no overflow
        if (slot >= 0 && slot < kSlotCount) {
            shown.slot = static_cast<int>(slot);
            shown.text = SlotText(*shown.slot, ReplyWord(reply, kFirstDataIndex + 2 * k));
        }
        registers.push_back(std::move(shown));
    }
    return registers;
}

} // namespace display
