#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Telnet as a device server speaks it on a COM port (RFC 854 and RFC 2217):
// data bytes with 0xFF doubled, commands after an IAC byte, option
// negotiations (DO, DONT, WILL, WONT) and subnegotiations (IAC SB ... IAC SE).
// Pure byte work: the connection is the caller's.
namespace telnet {

inline constexpr std::uint8_t kSe = 240;
inline constexpr std::uint8_t kNop = 241;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kIac = 255;

inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kEcho = 1;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPortOption = 44;

// Data as it goes on the stream: every 0xFF as IAC IAC.
std::vector<std::uint8_t> Escaped(std::span<const std::uint8_t> data);

// What came on the stream other than data.
struct Command {
    std::uint8_t code = 0;   // kDo, kDont, kWill, kWont, kSb, or a plain command such as kNop
    std::uint8_t option = 0; // the negotiated option, or the subnegotiation's
    std::vector<std::uint8_t> parameters; // a subnegotiation's bytes after its option, unescaped

    bool operator==(const Command&) const = default;
};

struct Decoded {
    std::vector<std::uint8_t> data;
    std::vector<Command> commands;
};

// Splits the bytes from the stream into data and commands. A sequence split
// between two reads is taken up where it stopped, so each read's bytes go to
// the same decoder in the order they came.
class Decoder {
public:
    Decoded decode(std::span<const std::uint8_t> bytes);

private:
    enum class State { Data, Command, Option, Subnegotiation, SubnegotiationIac };

    State state_ = State::Data;
    Command pending_;
};

// The client end of the option negotiation: it offers COM-PORT-OPTION and
// binary transmission both ways, takes go-ahead suppressed both ways, and
// refuses every other option, echo included (an echo would come back as a
// reply). Each option's state is kept so that no answer is sent to a
// confirmation, which keeps the two ends from answering each other for ever.
class Negotiator {
public:
    // What the client says first.
    std::vector<std::uint8_t> opening();

    // The answer due to a negotiation from the server; empty when none is.
    std::vector<std::uint8_t> answer(const Command& negotiation);

    // Whether the server took COM-PORT-OPTION (said DO to it).
    bool comPortAccepted() const { return ours_[kComPortOption].enabled; }

private:
    struct Side {
        bool enabled = false;
        bool asked = false; // we asked for it and wait for the answer
    };

    std::array<Side, 256> ours_{};   // options this end performs (WILL)
    std::array<Side, 256> theirs_{}; // options the server performs (DO)
};

// RFC 2217's COM-PORT-OPTION: the client's commands, and the server's answers
// with the same code plus kServerOffset.
namespace comport {

inline constexpr std::uint8_t kSetBaudrate = 1;
inline constexpr std::uint8_t kSetDatasize = 2;
inline constexpr std::uint8_t kSetParity = 3;
inline constexpr std::uint8_t kSetStopsize = 4;
inline constexpr std::uint8_t kServerOffset = 100;

enum class Parity : std::uint8_t { Ask = 0, None = 1, Odd = 2, Even = 3, Mark = 4, Space = 5 };
enum class StopBits : std::uint8_t { Ask = 0, One = 1, Two = 2, OneAndAHalf = 3 };

// Each a whole subnegotiation, escaped; a value 0 asks for the current one.
std::vector<std::uint8_t> SetBaudrate(std::uint32_t baud);
std::vector<std::uint8_t> SetDatasize(std::uint8_t bits);
std::vector<std::uint8_t> SetParity(Parity parity);
std::vector<std::uint8_t> SetStopsize(StopBits stopBits);

// The server's answer to one of the set commands: the port's value now.
struct Answer {
    std::uint8_t command = 0; // the client's code (kSetBaudrate, ...)
    std::uint32_t value = 0;  // baud rate, data bits, or the Parity or StopBits number
};

// The answer a subnegotiation from the server carries; nothing for another
// option, a client command, or a value of the wrong size.
std::optional<Answer> ServerAnswer(const Command& command);

} // namespace comport

} // namespace telnet
