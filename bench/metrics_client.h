#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace bench {

// A client of luxctl poll --metrics on 127.0.0.1:port, on a thread of its
// own: one GET /metrics after the other, each read to its end, `pause` apart
// (zero: as fast as the server answers, one request at a time). Until
// destroyed.
class MetricsClient {
public:
    enum class Connection {
        Kept,       // as Prometheus does, opened again only when the server closed it
        PerRequest, // a new one for each request, what costs the server most
    };

    MetricsClient(int port, std::chrono::milliseconds pause, Connection connection);
    ~MetricsClient();
    MetricsClient(const MetricsClient&) = delete;
    MetricsClient& operator=(const MetricsClient&) = delete;

    // The requests answered whole so far.
    int answered() const { return answered_; }

private:
    void run(int port, std::chrono::milliseconds pause, Connection connection);

    std::atomic<bool> stop_ = false;
    std::atomic<int> answered_ = 0;
    std::thread thread_;
};

} // namespace bench
