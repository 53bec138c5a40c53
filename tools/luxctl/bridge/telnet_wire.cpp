#include "luxctl/bridge/wire.h"

#include "protocol/telnet.h"

namespace {

// Telnet with COM-PORT-OPTION. The port's settings go once the device server
// has taken the option, and again whenever the window sets another rate; the
// window always uses 8 data bits, no parity and 1 stop bit.
class Telnet : public Wire {
public:
    std::vector<std::uint8_t> greeting(int baud) override
    {
        baud_ = baud;
        return negotiator_.opening();
    }

    std::vector<std::uint8_t> outgoing(std::span<const std::uint8_t> bytes) override { return telnet::Escaped(bytes); }

    void incoming(std::span<const std::uint8_t> received, std::vector<std::uint8_t>& forWindow,
                  std::vector<std::uint8_t>& answer) override
    {
        const telnet::Decoded decoded = decoder_.decode(received);
        forWindow.insert(forWindow.end(), decoded.data.begin(), decoded.data.end());
        for (const telnet::Command& command : decoded.commands)
            append(answer, negotiator_.answer(command));
        if (!settingsSent_ && negotiator_.comPortAccepted()) {
            settingsSent_ = true;
            if (baud_ > 0)
                append(answer, telnet::comport::SetBaudrate(std::uint32_t(baud_)));
            append(answer, telnet::comport::SetDatasize(8));
            append(answer, telnet::comport::SetParity(telnet::comport::Parity::None));
            append(answer, telnet::comport::SetStopsize(telnet::comport::StopBits::One));
        }
    }

    bool carriesBaud() const override { return true; }

    std::vector<std::uint8_t> baudChange(int baud) override
    {
        baud_ = baud;
        // Before the device server has taken the option the rate waits for it.
        return settingsSent_ ? telnet::comport::SetBaudrate(std::uint32_t(baud)) : std::vector<std::uint8_t>{};
    }

private:
    static void append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes)
    {
        to.insert(to.end(), bytes.begin(), bytes.end());
    }

    telnet::Decoder decoder_;
    telnet::Negotiator negotiator_;
    int baud_ = 0;
    bool settingsSent_ = false;
};

} // namespace

std::unique_ptr<Wire> TelnetWire() { return std::make_unique<Telnet>(); }
