/*
 * Passes bytes through unchanged both ways; it keeps no state and has no greeting, so the device
 * server sees only the window's own bytes.
 */
#include "luxctl/bridge/wire.h"

namespace {

class Plain : public Wire {
public:
    std::vector<std::uint8_t> greeting(int) override { return {}; }
    std::vector<std::uint8_t> outgoing(std::span<const std::uint8_t> bytes) override
    {
        return {bytes.begin(), bytes.end()};
    }
    void incoming(std::span<const std::uint8_t> received, std::vector<std::uint8_t>& forWindow,
                  std::vector<std::uint8_t>&) override
    {
        forWindow.insert(forWindow.end(), received.begin(), received.end());
    }
    // False here keeps the bridge from ever asking for a baudChange and from waking every 100 ms
    // to look at the rate.
    bool carriesBaud() const override { return false; }
    std::vector<std::uint8_t> baudChange(int) override { return {}; }
};

} // namespace

std::unique_ptr<Wire> PlainWire() { return std::make_unique<Plain>(); }
