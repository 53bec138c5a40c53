// The reader of comm.set on any bytes, and the saved line read back.
#include "check.h"

#include "protocol/comm_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// A field as the reader takes it, scanned by hand: blanks around an optional
// sign and decimal digits, within 16 bits; anything else reads as 0.
std::int16_t FieldValue(std::string_view field)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!field.empty() && blank(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && blank(field.back()))
        field.remove_suffix(1);
    const bool negative = field.starts_with('-');
    if (negative || field.starts_with('+'))
        field.remove_prefix(1);
    if (field.empty())
        return 0;
    long magnitude = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return 0;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 32768)
            return 0;
    }
    const long value = negative ? -magnitude : magnitude;
    return value > 32767 ? 0 : static_cast<std::int16_t>(value);
}

std::int16_t Int16At(const std::uint8_t* bytes)
{
    return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view contents(reinterpret_cast<const char*>(data), size);

    // The port is the first field, up to the first comma or line break.
    const commset::CommSetValues read = commset::ReadCommSet(contents);
    Check(read.CommNum == FieldValue(contents.substr(0, contents.find_first_of(",\r\n"))),
          "the port is the number before the first comma or line break, else 0");

    // A saved line reads back as written, whatever follows it in the file,
    // and so does the same line with blanks around the numbers or a line
    // break in place of the comma.
    if (size < 4)
        return 0;
    const std::int16_t port = Int16At(data);
    const std::int16_t rate = Int16At(data + 2);
    const std::string rest(contents.substr(4));
    const std::string line = commset::FormatCommSet(port, rate);
    for (const std::string& file : {line + rest, std::string(" ") + std::to_string(port) + "\t,  " + std::to_string(rate) + " \r\n" + rest,
                                    std::to_string(port) + "\r\n" + std::to_string(rate) + "\n" + rest}) {
        const commset::CommSetValues back = commset::ReadCommSet(file);
        Check(back.CommNum == port && back.CommRate == rate, "a saved line reads back");
    }
    return 0;
}
