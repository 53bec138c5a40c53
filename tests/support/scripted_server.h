#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// A device server of the test's own on 127.0.0.1, for the faults a real one
// shows only now and then. It serves one connection at a time in a thread of
// its own (so that a test may block on the program it runs), reads each
// 8-byte request and hands it to the test's script, which answers it through
// the connection.
class ScriptedServer {
public:
    using Bytes = std::vector<std::uint8_t>;

    class Connection {
    public:
        explicit Connection(int fd) : fd_(fd) {}
        void write(const Bytes& bytes) const;
        void pause(int ms) const;
        void close() const; // the script ends with this request

    private:
        friend class ScriptedServer;
        int fd_;
        mutable bool closed_ = false;
    };
    using Script = std::function<void(const Connection&, const Bytes& request)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // tcp://127.0.0.1:PORT, for --port.
    QString url() const;

private:
    void serve();
    void serveConnection(int fd);
    // Waits for fd to become readable until the server stops: false then.
    bool readable(int fd) const;

    Script script_;
    int listening_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
