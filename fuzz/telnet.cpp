// The Telnet decoder on any stream bytes, cut between two reads anywhere, and
// the negotiator's answer to whatever negotiations they hold.
//
// Input: the first byte says where the cut is (as a share of the rest), then
// the stream.
#include "check.h"

#include "protocol/telnet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    const std::size_t cut = stream.size() * data[0] / 255;

    telnet::Decoder whole;
    const telnet::Decoded all = whole.decode(stream);
    Check(all.data.size() <= stream.size(), "no more data than bytes came");

    telnet::Decoder split;
    telnet::Decoded parts = split.decode(stream.first(cut));
    const telnet::Decoded rest = split.decode(stream.subspan(cut));
    parts.data.insert(parts.data.end(), rest.data.begin(), rest.data.end());
    parts.commands.insert(parts.commands.end(), rest.commands.begin(), rest.commands.end());
    Check(parts.data == all.data && parts.commands == all.commands, "a cut between reads changes nothing");

    telnet::Decoder again;
    const telnet::Decoded escaped = again.decode(telnet::Escaped(all.data));
    Check(escaped.data == all.data && escaped.commands.empty(), "escaped data decodes to itself");

    telnet::Negotiator negotiator;
    negotiator.opening();
    for (const telnet::Command& command : all.commands) {
        const std::vector<std::uint8_t> answer = negotiator.answer(command);
        Check(answer.empty() || (answer.size() == 3 && answer[0] == telnet::kIac && answer[1] >= telnet::kWill &&
                                 answer[2] == command.option),
              "an answer is one negotiation of the option asked about");
        using namespace telnet::comport;
        if (const std::optional<Answer> comPort = ServerAnswer(command))
            Check(comPort->command >= kSetBaudrate && comPort->command <= kSetStopsize,
                  "an answer is to a set command");
    }
    return 0;
}
