// The least a poller over TCP can do, as a floor for luxctl's CPU per poll:
// at each tick of an absolute 50-ms schedule it sends the read request, reads
// until the reply's length has come, and writes a CSV row with the local time
// at once, as luxctl poll does; no check of the reply, no error handling
// beyond giving up.
//   bench_bare_exchange rtu|mbap PORT SECONDS
// rtu: the RTU frame as it is (a device server's raw port); mbap: in an MBAP
// header (Modbus TCP). Exit status 1 when the connection fails or closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr long kPeriodNs = 50'000'000;
constexpr std::uint8_t kRtuRequest[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
constexpr std::uint8_t kMbapRequest[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
// The replies' lengths, and where the register's value is in them.
constexpr std::size_t kRtuReplyLength = 7, kRtuValueAt = 3;
constexpr std::size_t kMbapReplyLength = 11, kMbapValueAt = 9;

int Connect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

timespec Tick(const timespec& start, long k)
{
    const long long ns = start.tv_nsec + k * kPeriodNs;
    return {start.tv_sec + time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
}

// "2026-12-31T10:00:00.050+01:00,523,good"
void WriteRow(unsigned lux)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S", &local);
    const long offsetMinutes = local.tm_gmtoff / 60;
    char row[96];
    const int length = std::snprintf(row, sizeof row, "%s.%03ld%c%02ld:%02ld,%u,good\n", time, now.tv_nsec / 1'000'000,
                                     offsetMinutes < 0 ? '-' : '+', labs(offsetMinutes) / 60, labs(offsetMinutes) % 60,
                                     lux);
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, row, std::size_t(length));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "rtu") != 0 && std::strcmp(argv[1], "mbap") != 0)) {
        std::fprintf(stderr, "usage: bench_bare_exchange rtu|mbap PORT SECONDS\n");
        return 2;
    }
    const bool mbap = std::strcmp(argv[1], "mbap") == 0;
    const int fd = Connect(std::stoi(argv[2]));
    if (fd < 0)
        return 1;
    std::uint8_t request[sizeof kMbapRequest];
    const std::size_t requestLength = mbap ? sizeof kMbapRequest : sizeof kRtuRequest;
    std::memcpy(request, mbap ? kMbapRequest : kRtuRequest, requestLength);
    const std::size_t replyLength = mbap ? kMbapReplyLength : kRtuReplyLength;
    const std::size_t valueAt = mbap ? kMbapValueAt : kRtuValueAt;

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const long ticks = std::stol(argv[3]) * 1'000'000'000 / kPeriodNs;
    for (long k = 0; k < ticks; ++k) {
        const timespec tick = Tick(start, k);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &tick, nullptr);
        if (mbap)
            request[1] = std::uint8_t(k); // the transaction id
        if (send(fd, request, requestLength, MSG_NOSIGNAL) != ssize_t(requestLength))
            return 1;
        std::uint8_t reply[64];
        std::size_t heard = 0;
        while (heard < replyLength) {
            pollfd waiting{fd, POLLIN, 0};
            poll(&waiting, 1, 1000);
            const ssize_t count = recv(fd, reply + heard, sizeof reply - heard, 0);
            if (count <= 0)
                return 1;
            heard += std::size_t(count);
        }
        WriteRow(unsigned(reply[valueAt] << 8 | reply[valueAt + 1]));
    }
    close(fd);
    return 0;
}
