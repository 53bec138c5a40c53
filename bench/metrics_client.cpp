/*
 * Keeps a thread asking a local server for its metrics until the object is destroyed. run owns the
 * socket: it connects when it has none, lets GetMetrics make one request, and closes the socket
 * after a failure or, with PerRequest, after each request. The atomics stop_ and answered_ are all
 * that the thread and its owner share.
 */
#include "metrics_client.h"

#include "loopback.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bench {

namespace {

using namespace std::chrono_literals;

// One GET /metrics on the connection; true when its whole body came.
bool GetMetrics(int fd)
{
    static const std::string kRequest = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, kRequest.data(), kRequest.size(), MSG_NOSIGNAL) != ssize_t(kRequest.size()))
        return false;
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        answer.append(buffer, std::size_t(got));
        const std::size_t headEnd = answer.find("\r\n\r\n");
        const std::size_t length = answer.find("Content-Length: ");
        // The 16 skips "Content-Length: " itself. With the blank line found at 60 and a length of
        // 500, the answer is whole at 564 bytes.
        if (headEnd != std::string::npos && length != std::string::npos
            && answer.size() >= headEnd + 4 + std::strtoul(answer.c_str() + length + 16, nullptr, 10))
            return true;
    }
}

} // namespace

MetricsClient::MetricsClient(int port, std::chrono::milliseconds pause, Connection connection)
    : thread_([this, port, pause, connection] { run(port, pause, connection); })
{
}

MetricsClient::~MetricsClient()
{
    stop_ = true;
    thread_.join();
}

void MetricsClient::run(int port, std::chrono::milliseconds pause, Connection connection)
{
    int fd = -1;
    while (!stop_) {
        if (fd < 0)
            fd = ConnectToLoopback(quint16(port));
        const bool answered = fd >= 0 && GetMetrics(fd);
        answered_ += answered;
        if (!answered || connection == Connection::PerRequest) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        if (!answered)
            std::this_thread::sleep_for(10ms); // not listening yet
        // Slept in slices of 10 ms so that the destructor's join is not held up for a long pause;
        // 25 ms becomes three slices.
        for (auto slept = 0ms; slept < pause && !stop_; slept += 10ms)
            std::this_thread::sleep_for(10ms);
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace bench
