#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the measurement display shows for a reply: the register values of a
// read reply and their texts in the four display slots txtValue(0) to (3).
namespace display {

// The unsigned word at bytes first (high) and first + 1 (low) of a reply; a
// byte that the reply lacks counts as 0.
std::uint16_t ReplyWord(std::span<const std::uint8_t> reply, int first);

// value / 10^decimals with exactly `decimals` digits after the point, at least
// one before it and no grouping: (12345, 2) gives "123.45", (5, 4) "0.0005",
// (7, 0) "7". decimals is 0 to 4. Exact: integer arithmetic only.
std::string FixedPointText(std::uint16_t value, int decimals);

inline constexpr int kSlotCount = 4;

// The text of a register value in slot 0 to 3: slot 0 the whole value, slots
// 1 and 3 hundredths, slot 2 ten-thousandths.
std::string SlotText(int slot, std::uint16_t value);

// The slot of the first register of a reply, from the start address text:
// with s its integer part, 0 when s is 0 and 2 × (s − 1) otherwise; 0 when
// the text holds no number.
int SlotOffset(std::string_view startIdText);

// One register of a reply: its position k in the reply, the slot it is shown
// in (offset + k, when that is 0 to 3) and, with a slot, the slot's text.
struct RegisterShown {
    int position;
    std::optional<int> slot;
    std::string text;
};

// The registers of a read reply (address, function, byte count n, data, CRC):
// one per two data bytes that lie within both n and the received bytes. The
// reply is not checked otherwise; fewer than 3 bytes give none.
std::vector<RegisterShown> MeasurementRegisters(std::span<const std::uint8_t> reply, int offset);

} // namespace display
