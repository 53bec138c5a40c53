#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The file comm.set: one line "port,rate" in decimal, ended by CR LF.
namespace commset {

// The whole contents of the file: FormatCommSet(3, 9600) is "3,9600\r\n".
std::string FormatCommSet(std::int16_t commNum, std::int16_t commRate);

struct CommSetValues {
    std::int16_t CommNum = 0;
    std::int16_t CommRate = 0;
};

// The two numbers of the file, read leniently: blanks around a number are
// allowed, and a line break may stand in place of the comma. The port is the
// text before the first comma or line break, the rate the text after it up to
// the next line break. A field that is not a 16-bit signed integer (optional
// sign, digits only) reads as 0. Safe on any bytes.
CommSetValues ReadCommSet(std::string_view contents);

} // namespace commset
