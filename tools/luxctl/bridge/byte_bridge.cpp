#include "luxctl/bridge/byte_bridge.h"

#include "luxctl/bridge/wire.h"
#include "luxctl/failure.h"
#include "luxctl/line/line.h"
#include "luxctl/line/tcp_connection.h"
#include "luxctl/stop_signals.h"

#include "luxsim/pseudo_terminal.h"

#include <array>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = TcpConnection::Clock;

constexpr auto kRetry = std::chrono::seconds(1);
// How soon a rate the window sets reaches the device server when the window
// sends nothing meanwhile; its next bytes always go at the new rate.
constexpr auto kBaudLook = std::chrono::milliseconds(100);
// The longest wait, so that a stop signal that came just before it is seen.
constexpr auto kLongestWait = std::chrono::seconds(1);

QString WithoutStop(QString sentence)
{
    if (sentence.endsWith(u'.'))
        sentence.chop(1);
    return sentence;
}

class Bridge {
public:
    Bridge(luxsim::PseudoTerminal& terminal, const LineAddress& server, std::chrono::milliseconds connectTimeout,
           bool verbose)
        : terminal_(terminal), server_(server), connectTimeout_(connectTimeout), verbose_(verbose)
    {
    }

    void run()
    {
        while (!StopAsked()) {
            if (!connection_ && Clock::now() >= nextTry_)
                connect();
            try {
                carry();
            } catch (const Failure& failure) {
                lose(failure);
            }
        }
    }

private:
    std::unique_ptr<Wire> freshWire() const
    {
        return server_.kind == LineAddress::Kind::Rfc2217 ? TelnetWire() : PlainWire();
    }

    int windowBaud() const { return terminal_.SerialSideBaud().value_or(0); }

    void connect()
    {
        nextTry_ = Clock::now() + kRetry;
        try {
            connection_ = std::make_unique<TcpConnection>(server_, connectTimeout_);
        } catch (const Failure& failure) {
            if (!down_ && !StopAsked())
                Say(WithoutStop(failure.sentence) + QStringLiteral("; trying again every second."));
            down_ = true;
            return;
        }
        // What the window sent while there was no connection is dropped, not
        // delivered late.
        dropFromWindow();
        Say(QStringLiteral("connected to %1%2.").arg(connection_->peer(), everConnected_ ? " again" : ""));
        everConnected_ = true;
        down_ = false;
        wire_ = freshWire();
        sentBaud_ = windowBaud();
        try {
            connection_->send(wire_->greeting(sentBaud_));
        } catch (const Failure& failure) {
            lose(failure);
        }
    }

    void lose(const Failure& failure)
    {
        connection_.reset();
        wire_.reset();
        Say(WithoutStop(failure.sentence) + QStringLiteral("; trying again every second, and dropping the port's "
                                                           "bytes meanwhile."));
        down_ = true;
    }

    void dropFromWindow()
    {
        std::uint8_t buffer[512];
        while (::read(terminal_.Master(), buffer, sizeof buffer) > 0) {
        }
    }

    // Tells the device server the window's rate when it has changed.
    void followBaud()
    {
        if (!wire_->carriesBaud())
            return;
        const int baud = windowBaud();
        if (baud == 0 || baud == sentBaud_)
            return;
        connection_->send(wire_->baudChange(baud));
        sentBaud_ = baud;
        if (verbose_) // every program that closes the port puts its rate back: news for a debugging eye only
            Say(QStringLiteral("the port is at %1 baud now; the device server was told.").arg(baud));
    }

    // One wait for bytes from either side, and what came carried across.
    void carry()
    {
        std::array<pollfd, 2> waiting{{{terminal_.Master(), POLLIN, 0}, {-1, POLLIN, 0}}};
        auto wait = std::chrono::duration_cast<Clock::duration>(kLongestWait);
        if (connection_) {
            waiting[1].fd = connection_->fd();
            if (wire_->carriesBaud())
                wait = kBaudLook;
        } else {
            wait = std::min(wait, nextTry_ - Clock::now());
        }
        const timespec timeout = Timespec(wait);
        if (ppoll(waiting.data(), waiting.size(), &timeout, nullptr) < 0)
            return; // a signal: the loop looks at it
        if (waiting[0].revents & POLLIN)
            fromWindow();
        if (connection_ && waiting[1].revents)
            fromServer();
        if (connection_)
            followBaud();
    }

    void fromWindow()
    {
        std::uint8_t buffer[512];
        const ssize_t n = ::read(terminal_.Master(), buffer, sizeof buffer);
        if (n <= 0 || !connection_)
            return;
        const std::span<const std::uint8_t> bytes(buffer, std::size_t(n));
        if (verbose_)
            ShowFrame('>', bytes);
        followBaud();
        connection_->send(wire_->outgoing(bytes));
    }

    void fromServer()
    {
        std::vector<std::uint8_t> received;
        connection_->receive(received, Clock::now());
        std::vector<std::uint8_t> forWindow;
        std::vector<std::uint8_t> answer;
        wire_->incoming(received, forWindow, answer);
        if (!answer.empty())
            connection_->send(answer);
        if (forWindow.empty())
            return;
        if (verbose_)
            ShowFrame('<', forWindow);
        // What the terminal cannot take, while nothing reads the port, is
        // dropped: the window drops what waits before each request anyway.
        [[maybe_unused]] const ssize_t written = ::write(terminal_.Master(), forWindow.data(), forWindow.size());
    }

    luxsim::PseudoTerminal& terminal_;
    LineAddress server_;
    std::chrono::milliseconds connectTimeout_;
    bool verbose_;
    std::unique_ptr<TcpConnection> connection_;
    std::unique_ptr<Wire> wire_;
    int sentBaud_ = 0;
    bool everConnected_ = false;
    bool down_ = false; // the connection is down and the bridge has said so
    Clock::time_point nextTry_{};
};

} // namespace

void Say(const QString& sentence) { std::fprintf(stderr, "bridge: %s\n", qPrintable(sentence)); }

void CarryBytes(luxsim::PseudoTerminal& terminal, const LineAddress& server, std::chrono::milliseconds connectTimeout,
                bool verbose)
{
    Bridge(terminal, server, connectTimeout, verbose).run();
}
