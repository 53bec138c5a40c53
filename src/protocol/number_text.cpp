#include "protocol/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace numtext {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal exponent of the first significant digit of an unsigned number
// in decimal notation whose mantissa is not zero ("0.05e3" gives 1). An
// exponent too large for long long saturates; only its sign matters then.
long long DecimalOrder(std::string_view body)
{
    const std::size_t e = body.find_first_of("eE");
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = body.substr(e + 1);
        const bool negative = digits.starts_with('-');
        if (negative || digits.starts_with('+'))
            digits.remove_prefix(1);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc{})
            exponent = std::numeric_limits<long long>::max();
        // Saturated well inside long long, so adding the mantissa's order cannot overflow.
        exponent = std::min(exponent, std::numeric_limits<long long>::max() / 2);
        if (negative)
            exponent = -exponent;
    }
    const std::string_view mantissa = body.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    const long long order = first < point ? static_cast<long long>(point - first) - 1
                                          : static_cast<long long>(point) - static_cast<long long>(first);
    return order + exponent;
}

// from_chars is locale-independent but would also take "inf", "nan" and
// text after the number, and has no leading '+'; the checks around it close
// those gaps.
template <typename Real>
std::optional<Real> ReadReal(std::string_view text)
{
    std::string_view body = TrimBlanks(text);
    const bool negative = body.starts_with('-');
    if (negative || body.starts_with('+'))
        body.remove_prefix(1);
    if (body.empty() || !(IsDigit(body.front()) || body.front() == '.'))
        return std::nullopt;

    Real value{};
    const char* last = body.data() + body.size();
    const auto [end, error] = std::from_chars(body.data(), last, value);
    if (end != last)
        return std::nullopt;
    // from_chars reports underflow and overflow alike; only overflow is refused.
    if (error == std::errc::result_out_of_range && DecimalOrder(body) < 0)
        value = 0;
    else if (error != std::errc{})
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::optional<double> ParseNumber(std::string_view text) { return ReadReal<double>(text); }

std::optional<float> ToSingle(std::string_view text) { return ReadReal<float>(text); }

double WholePart(double value) { return std::floor(value); }

double RoundHalfEven(double value)
{
    // Done by hand so that the result does not depend on the floating-point
    // rounding mode. Both differences below are exact.
    const double awayFromZero = std::round(value);
    const bool tie = std::fabs(awayFromZero - value) == 0.5;
    if (tie && std::fmod(awayFromZero, 2.0) != 0.0)
        return awayFromZero - std::copysign(1.0, value);
    return awayFromZero;
}

std::optional<std::uint8_t> ToByte(double integral)
{
    // Checked on the double: casting an out-of-range value is undefined.
    if (!(integral >= 0.0 && integral <= 255.0))
        return std::nullopt;
    return static_cast<std::uint8_t>(integral);
}

std::optional<double> WholePartOf(std::string_view text)
{
    const std::optional<double> number = ParseNumber(text);
    if (!number)
        return std::nullopt;
    return WholePart(*number);
}

std::optional<std::uint8_t> WholePartByte(std::string_view text)
{
    const std::optional<double> whole = WholePartOf(text);
    if (!whole)
        return std::nullopt;
    return ToByte(*whole);
}

std::optional<std::uint8_t> RoundedByte(std::string_view text)
{
    const std::optional<double> number = ParseNumber(text);
    if (!number)
        return std::nullopt;
    return ToByte(RoundHalfEven(*number));
}

} // namespace numtext
