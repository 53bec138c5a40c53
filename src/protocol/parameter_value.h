#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The values of the five calibration parameter rows. Row 0 (the range
// scaling factor) travels as ten-thousandths, rows 1 to 4 as whole numbers; a
// negative entry travels as its 16-bit two's complement.
namespace param {

inline constexpr int kRowCount = 5;

// Each row of the window's panel: what it holds and the range of the red
// hint beneath it, as register values (row 0 in ten-thousandths). The window
// shows the hints as text only; luxctl refuses a value outside them.
struct ParameterRow {
    const char* name;
    std::uint16_t hintLow;
    std::uint16_t hintHigh;
};
inline constexpr ParameterRow kRows[kRowCount] = {
    {"range scaling factor", 2000, 60000},
    {"offset", 1, 1000},
    {"4 mA value", 650, 800},
    {"20 mA value", 3000, 4095},
    {"illuminance range", 500, 65535},
};

// Whether the number typed into row `index` lies within its hint, both ends
// included; false for a text that holds no number.
bool WithinHint(int index, std::string_view text);

// The register value to write for the text typed into row `index`: the entry,
// which must lie within ±65535, scaled for row 0, moved up by 65536 when
// negative and rounded half to even, all in single precision. None when the
// text holds no number or the result does not fit 0 to 65535 (7 in row 0, or
// -0.2, which rounds to 65536).
std::optional<std::uint16_t> WriteValue(int index, std::string_view text);

// How WriteValue stores the text typed into row `index`, so that luxctl can
// say so: whether it rounded the entry (a fraction in a row of whole
// numbers, a fifth decimal in row 0), and whether the entry is negative and
// so stored as its two's complement.
struct StoredAs {
    bool rounded = false;
    bool twosComplement = false;
};
StoredAs HowStored(int index, std::string_view text);

// The text shown in row `index` for a register value read back: "1.2345" for
// 12345 in row 0, "12345" in the other rows.
std::string ParameterText(int index, std::uint16_t value);

} // namespace param
