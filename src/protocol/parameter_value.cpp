/*
 * Turns the text typed into a parameter row into the 16-bit register value, and a register value
 * back into text. WithinHint, WriteValue and HowStored each parse the text afresh through numtext
 * and share the scale of row 0, with no state between calls.
 */
#include "protocol/parameter_value.h"

#include "protocol/display_text.h"
#include "protocol/number_text.h"

#include <cmath>

namespace param {
namespace {

constexpr int kScaledRow = 0;
constexpr int kScaledDecimals = 4;
constexpr float kScale = 10000.0f; // 10 ^ kScaledDecimals

constexpr float kEntryLimit = 65535.0f;
constexpr float kWordRange = 65536.0f;

} // namespace

std::optional<std::uint16_t> WriteValue(int index, std::string_view text)
{
    const std::optional<float> entry = numtext::ToSingle(text);
    if (!entry || *entry > kEntryLimit || *entry < -kEntryLimit)
        return std::nullopt;
    float v = *entry;
    if (index == kScaledRow)
        v *= kScale;
    // Scaling has to come first: -0.5 in row 0 becomes -5000 and then 60536.
    if (v < 0.0f)
        v += kWordRange;
    const double n = numtext::RoundHalfEven(v);
    // Checked after the shift and the rounding: -7 in row 0 is still -4464 here and is refused.
    if (!(n >= 0.0 && n <= 65535.0))
        return std::nullopt;
    return static_cast<std::uint16_t>(n);
}

bool WithinHint(int index, std::string_view text)
{
    const std::optional<float> entry = numtext::ToSingle(text);
    if (!entry)
        return false;
    const float scaled = index == kScaledRow ? *entry * kScale : *entry;
    return scaled >= kRows[index].hintLow && scaled <= kRows[index].hintHigh;
}

StoredAs HowStored(int index, std::string_view text)
{
    // In double precision: 1.2345 has no exact float, and its ten-thousandths
    // in float miss 12345 by a rounding error that is no rounding of the entry.
    const std::optional<double> entry = numtext::ParseNumber(text);
    if (!entry)
        return {};
    const double scaled = index == kScaledRow ? *entry * kScale : *entry;
    // Tolerates the last-digit error of the multiplication, while 1.23456 in row 0 gives 12345.6,
    // which is 0.4 from an integer and counts as rounded.
    constexpr double kExactEnough = 1e-6;
    return {std::abs(numtext::RoundHalfEven(scaled) - scaled) > kExactEnough, *entry < 0.0};
}

std::string ParameterText(int index, std::uint16_t value)
{
    return display::FixedPointText(value, index == kScaledRow ? kScaledDecimals : 0);
}

} // namespace param
