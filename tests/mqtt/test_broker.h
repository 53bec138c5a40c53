#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>

struct mosquitto;

// A real broker (Debian's mosquitto) on a free loopback port with a
// configuration of its own, ended by its pid. Its state (retained values,
// the subscriber's session) is kept on disk, so a restart on the same port
// is a broker that was away, not a new one.
class TestBroker {
public:
    // With a user, only that user with that password may connect.
    explicit TestBroker(const QString& user = {}, const QString& password = {});
    ~TestBroker();

    // Also listens over TLS on a second port, with a certificate for
    // localhost signed by a CA of its own (caFile()). Before start().
    bool enableTls();

    bool start(); // true once it accepts connections
    void stop();
    QString url() const;
    QString tlsUrl() const;
    QString caFile() const;
    quint16 port() const { return port_; }
    qint64 pid() const { return process_.processId(); }

private:
    QTemporaryDir directory_;
    quint16 port_ = 0;
    quint16 tlsPort_ = 0;
    QProcess process_;
};

// A subscriber to PREFIX/# at QoS 1 with a lasting session, so that it also
// gets what was published while it reconnected after a broker restart.
class TestSubscriber {
public:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retained;
        QDateTime received;
    };

    TestSubscriber(quint16 port, const QString& prefix);
    ~TestSubscriber();

    QList<Message> messages() const;
    QList<QByteArray> payloadsOn(const QByteArray& topic) const;
    bool waitForPayloads(const QByteArray& topic, qsizetype count, int timeoutMs = 20000) const;

private:
    static void ConnectCallback(mosquitto*, void* self, int code);
    static void SubscribeCallback(mosquitto*, void* self, int, int, const int*);
    static void MessageCallback(mosquitto*, void* self, const struct mosquitto_message* message);

    QByteArray filter_;
    mosquitto* mosq_ = nullptr;
    std::atomic<bool> subscribed_ = false;
    mutable std::mutex mutex_;
    QList<Message> messages_;
};
