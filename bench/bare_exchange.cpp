// The least a poller can do, as a floor for luxctl's CPU per poll: at each
// tick of an absolute 50-ms schedule it sends the read request, reads until
// the reply's length has come, and writes a CSV row with the local time at
// once, as luxctl poll does; no check of the reply, no error handling beyond
// giving up. And the least one read can do as a whole process.
//   bench_bare_exchange rtu|mbap PORT SECONDS   over TCP to 127.0.0.1:PORT
//   bench_bare_exchange serial DEVICE SECONDS   on a serial line at 9600 baud
//   bench_bare_exchange read DEVICE             one exchange on a serial line, its row, the end
// rtu: the RTU frame as it is (a device server's raw port, a serial line);
// mbap: in an MBAP header (Modbus TCP). The serial line is opened raw at
// 9600 8N1 and not locked. Exit status 1 when the line fails or closes.
// Built a second time with BARE_WITH_QT_CORE, it first makes the
// QCoreApplication a Qt program makes: the floor of such a program.
#include <arpa/inet.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef BARE_WITH_QT_CORE
#include <QCoreApplication>
#endif

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cerrno>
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

// The serial line, raw at 9600 baud 8N1 (termios2, the rate as a number).
int OpenSerial(const char* device)
{
    const int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios2 settings{};
    if (fd < 0 || ioctl(fd, TCGETS2, &settings) != 0)
        return -1;
    settings.c_iflag = IGNPAR;
    settings.c_oflag = settings.c_lflag = 0;
    settings.c_cflag = BOTHER | CS8 | CREAD | CLOCAL;
    settings.c_ispeed = settings.c_ospeed = 9600;
    return ioctl(fd, TCSETS2, &settings) == 0 ? fd : -1;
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

// One exchange and its row; false when the line failed.
bool Exchange(int fd, const std::uint8_t* request, std::size_t requestLength, std::size_t replyLength,
              std::size_t valueAt)
{
    if (write(fd, request, requestLength) != ssize_t(requestLength))
        return false;
    std::uint8_t reply[64];
    std::size_t heard = 0;
    while (heard < replyLength) {
        pollfd waiting{fd, POLLIN, 0};
        poll(&waiting, 1, 1000);
        const ssize_t count = read(fd, reply + heard, sizeof reply - heard);
        if (count == 0 || (count < 0 && errno != EAGAIN))
            return false;
        heard += std::size_t(std::max<ssize_t>(count, 0));
    }
    WriteRow(unsigned(reply[valueAt] << 8 | reply[valueAt + 1]));
    return true;
}

bool Is(const char* argument, const char* mode) { return std::strcmp(argument, mode) == 0; }

} // namespace

int main(int argc, char** argv)
{
#ifdef BARE_WITH_QT_CORE
    const QCoreApplication application(argc, argv);
#endif
    const bool read = argc == 3 && Is(argv[1], "read");
    if (!read && (argc != 4 || !(Is(argv[1], "rtu") || Is(argv[1], "mbap") || Is(argv[1], "serial")))) {
        std::fprintf(stderr, "usage: bench_bare_exchange rtu|mbap PORT SECONDS | serial DEVICE SECONDS | read DEVICE\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN); // a closed connection is a failed write
    const bool mbap = Is(argv[1], "mbap");
    const int fd = Is(argv[1], "rtu") || mbap ? Connect(std::stoi(argv[2])) : OpenSerial(argv[2]);
    if (fd < 0)
        return 1;
    std::uint8_t request[sizeof kMbapRequest];
    const std::size_t requestLength = mbap ? sizeof kMbapRequest : sizeof kRtuRequest;
    std::memcpy(request, mbap ? kMbapRequest : kRtuRequest, requestLength);
    const std::size_t replyLength = mbap ? kMbapReplyLength : kRtuReplyLength;
    const std::size_t valueAt = mbap ? kMbapValueAt : kRtuValueAt;
    if (read)
        return Exchange(fd, request, requestLength, replyLength, valueAt) ? 0 : 1;

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const long ticks = std::stol(argv[3]) * 1'000'000'000 / kPeriodNs;
    for (long k = 0; k < ticks; ++k) {
        const timespec tick = Tick(start, k);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &tick, nullptr);
        if (mbap)
            request[1] = std::uint8_t(k); // the transaction id
        if (!Exchange(fd, request, requestLength, replyLength, valueAt))
            return 1;
    }
    close(fd);
    return 0;
}
