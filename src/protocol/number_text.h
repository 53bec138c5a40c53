#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reading the numbers that the operator types. A text holds a number when it
// is plain decimal notation: an optional sign, digits with an optional decimal
// point (".5" and "5." count), an optional exponent, and blanks (spaces or
// tabs) around it. The point is always '.', whatever the C locale says.
// Infinities, NaN, hexadecimal, digit grouping and trailing text are refused.
namespace numtext {

// The text without its leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text);

// The number in text; none when text holds no number or the number is too
// large for a double. A number too small for one reads as 0.
std::optional<double> ParseNumber(std::string_view text);

// The same in single precision; none when the number is too large for a float.
std::optional<float> ToSingle(std::string_view text);

// The integer part, rounded down: 2.9 gives 2, -0.5 gives -1.
double WholePart(double value);

// The nearest integer, an exact half going to the even neighbour: 2.5 gives 2,
// 3.5 gives 4.
double RoundHalfEven(double value);

// integral as a byte; none outside 0 to 255.
std::optional<std::uint8_t> ToByte(double integral);

// Text to number to integer part, in one step.
std::optional<double> WholePartOf(std::string_view text);

// Text to number to integer part (or nearest integer) to byte, in one step.
std::optional<std::uint8_t> WholePartByte(std::string_view text);
std::optional<std::uint8_t> RoundedByte(std::string_view text);

} // namespace numtext
