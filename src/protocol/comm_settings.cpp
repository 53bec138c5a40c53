/*
 * Writes and reads the port and rate line, converting each field on its own so that a bad one
 * becomes 0 without spoiling the other.
 */
#include "protocol/comm_settings.h"

#include "protocol/number_text.h"

#include <charconv>
#include <optional>
#include <system_error>

namespace commset {
namespace {

std::optional<std::int16_t> ReadInt16(std::string_view field)
{
    field = numtext::TrimBlanks(field);
    // from_chars takes a '-' but no '+'; "+-5" stays refused.
    if (field.starts_with('+') && !field.starts_with("+-"))
        field.remove_prefix(1);
    std::int16_t value = 0;
    const char* last = field.data() + field.size();
    const auto [end, error] = std::from_chars(field.data(), last, value);
    // Both tests are needed: 40000 fails as out of range, while "96x" converts to 96 but stops
    // before the end of the field.
    if (error != std::errc{} || end != last)
        return std::nullopt;
    return value;
}

// What follows the separator at `at`; CR LF counts as one separator.
std::string_view AfterSeparator(std::string_view contents, std::size_t at)
{
    // Taken as two separators, CR LF in "3\r\n9600" would leave the rate text starting with a line
    // break, and the rate would read as 0.
    const std::size_t width = contents.substr(at).starts_with("\r\n") ? 2 : 1;
    return contents.substr(at + width);
}

} // namespace

std::string FormatCommSet(std::int16_t commNum, std::int16_t commRate)
{
    return std::to_string(commNum) + ',' + std::to_string(commRate) + "\r\n";
}

CommSetValues ReadCommSet(std::string_view contents)
{
    const std::size_t separator = contents.find_first_of(",\r\n");
    const std::string_view port = contents.substr(0, separator);
    std::string_view rate;
    if (separator != std::string_view::npos) {
        rate = AfterSeparator(contents, separator);
        rate = rate.substr(0, rate.find_first_of("\r\n"));
    }
    return {ReadInt16(port).value_or(0), ReadInt16(rate).value_or(0)};
}

} // namespace commset
