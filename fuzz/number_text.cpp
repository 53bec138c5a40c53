// The reader of the numbers the operator types, on any bytes. The C library's
// strtod and strtof (the process keeps the "C" locale) and a scanner of the
// accepted notation written here serve as the second opinion.
#include "check.h"

#include "protocol/number_text.h"
#include "protocol/parameter_value.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks, an optional sign, digits with an optional point (at least one digit
// in all), an optional exponent with at least one digit, blanks.
bool IsPlainDecimal(std::string_view text)
{
    std::size_t i = 0;
    const auto skip = [&](auto isPart) {
        const std::size_t from = i;
        while (i < text.size() && isPart(text[i]))
            ++i;
        return i - from;
    };
    const auto take = [&](std::string_view set) {
        const bool taken = i < text.size() && set.find(text[i]) != std::string_view::npos;
        i += taken ? 1 : 0;
        return taken;
    };
    skip(IsBlank);
    take("+-");
    std::size_t digits = skip(IsDigit);
    if (take("."))
        digits += skip(IsDigit);
    if (digits == 0)
        return false;
    if (take("eE")) {
        take("+-");
        if (skip(IsDigit) == 0)
            return false;
    }
    skip(IsBlank);
    return i == text.size();
}

// What the C library makes of a text already known to be plain decimal: the
// value, and whether it overflowed or underflowed.
template <typename Real>
struct LibraryReading {
    Real value;
    bool overflow;
    bool underflow;
};

template <typename Real>
LibraryReading<Real> ReadWithLibrary(std::string_view text)
{
    const std::string body(numtext::TrimBlanks(text));
    errno = 0;
    Real value;
    if constexpr (std::is_same_v<Real, float>)
        value = std::strtof(body.c_str(), nullptr);
    else
        value = std::strtod(body.c_str(), nullptr);
    const bool outOfRange = errno == ERANGE;
    return {value, outOfRange && std::isinf(value), outOfRange && !std::isinf(value)};
}

// The reader agrees with the library; a number too small for the type may
// read as 0 where the library keeps a subnormal.
template <typename Real>
void CheckReading(std::string_view text, const std::optional<Real>& read, bool plain, const char* promise)
{
    if (!plain) {
        Check(!read, promise);
        return;
    }
    const LibraryReading<Real> library = ReadWithLibrary<Real>(text);
    Check(read.has_value() == !library.overflow, promise);
    if (!read)
        return;
    Check(std::isfinite(*read), promise);
    Check(*read == library.value || (library.underflow && *read == 0), promise);
}

void CheckRounding(std::string_view text, const std::optional<double>& number)
{
    const std::optional<double> whole = numtext::WholePartOf(text);
    const std::optional<std::uint8_t> wholeByte = numtext::WholePartByte(text);
    const std::optional<std::uint8_t> roundedByte = numtext::RoundedByte(text);
    if (!number) {
        Check(!whole && !wholeByte && !roundedByte, "no number, no integer");
        return;
    }
    Check(whole && *whole == std::floor(*number), "whole part rounds down");
    Check(wholeByte.has_value() == (*whole >= 0 && *whole <= 255), "whole part is a byte exactly within 0 to 255");
    Check(!wholeByte || *wholeByte == *whole, "whole-part byte keeps its value");

    // nearbyint in the default rounding mode rounds half to even.
    const double nearest = std::nearbyint(*number);
    Check(numtext::RoundHalfEven(*number) == nearest, "rounding half to even");
    Check(roundedByte.has_value() == (nearest >= 0 && nearest <= 255), "rounded byte exactly within 0 to 255");
    Check(!roundedByte || *roundedByte == nearest, "rounded byte keeps its value");
}

// A parameter value to write comes from the single-precision entry: scaled by
// 10000 in row 0, moved up by 65536 when negative, rounded to an integer, and
// refused outside 0 to 65535. The float arithmetic may move it by a few units
// in the last place of a float before the rounding.
void CheckWriteValue(std::string_view text, const std::optional<float>& entry)
{
    constexpr int kRows = 5;
    for (int row = 0; row < kRows; ++row) {
        const std::optional<std::uint16_t> written = param::WriteValue(row, text);
        if (!entry || std::fabs(*entry) > 65535.0f) {
            Check(!written, "no value written for an entry that is not a number within 65535");
            continue;
        }
        const double scaled = double(*entry) * (row == 0 ? 10000.0 : 1.0);
        const double wanted = scaled < 0 ? scaled + 65536.0 : scaled;
        const double error = (std::fabs(scaled) + 65536.0) * std::numeric_limits<float>::epsilon();
        if (written)
            Check(std::fabs(*written - wanted) <= 0.5 + error, "written value is the entry, scaled and rounded");
        else
            Check(wanted <= -0.5 + error || wanted >= 65535.5 - error, "only a value outside 16 bits is refused");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool plain = IsPlainDecimal(text);

    const std::optional<double> number = numtext::ParseNumber(text);
    CheckReading(text, number, plain, "double reading agrees with strtod");
    const std::optional<float> single = numtext::ToSingle(text);
    CheckReading(text, single, plain, "float reading agrees with strtof");
    Check(!single || number, "a float number is a double number");

    CheckRounding(text, number);
    CheckWriteValue(text, single);
    return 0;
}
