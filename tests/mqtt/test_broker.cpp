/*
 * Runs a mosquitto process for the tests and records what a client receives from it. The
 * constructor writes the broker's configuration, enableTls() appends a second listener to the same
 * file, and start() launches the broker with it. The directory and the ports last as long as the
 * object, so stop() and start() can alternate and the broker finds its saved state again. The
 * subscriber's callbacks run on the thread that mosquitto_loop_start() creates while the tests
 * read from their own; a mutex guards the list of messages and an atomic flag tells of the
 * subscription.
 */
#include "test_broker.h"

#include "loopback.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <mosquitto.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

TestBroker::TestBroker(const QString& user, const QString& password) : port_(FreeLoopbackPort())
{
    QByteArray config = "listener " + QByteArray::number(port_) + " 127.0.0.1\n"
                        "persistence true\n"
                        "persistence_location " + directory_.path().toUtf8() + "/\n"
                        "user root\n" // as root it would switch to a user that cannot read this directory
                        "log_type error\nlog_type warning\n";
    if (user.isEmpty()) {
        config += "allow_anonymous true\n";
    } else {
        const QString passwords = directory_.filePath("passwords");
        // -b takes the password from the command line, so there is no prompt to wait at; -c
        // creates the file.
        QProcess::execute("mosquitto_passwd", {"-c", "-b", passwords, user, password});
        config += "allow_anonymous false\npassword_file " + passwords.toUtf8() + "\n";
    }
    QFile file(directory_.filePath("broker.conf"));
    if (file.open(QIODevice::WriteOnly))
        file.write(config);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes must not leave its broker behind, holding the
    // test runner's output open.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// SIGTERM comes from here, while directory_ still exists for the state the broker saves;
// QProcess's own destructor would kill it outright.
TestBroker::~TestBroker()
{
    stop();
}

bool TestBroker::start()
{
    process_.start("mosquitto", {"-c", directory_.filePath("broker.conf")});
    if (!process_.waitForStarted())
        return false;
    const QDeadlineTimer deadline(5000);
    // An open port is the sign of readiness. The wait of 20 ms below is both the pause between two
    // tries and the check for a broker that has already ended.
    while (!deadline.hasExpired()) {
        if (AcceptsOnLoopback(port_) && (tlsPort_ == 0 || AcceptsOnLoopback(tlsPort_)))
            return true;
        if (process_.waitForFinished(20))
            return false; // it could not listen
    }
    return false;
}

void TestBroker::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate(); // SIGTERM to its pid: it saves its state and ends
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished();
    }
}

QString TestBroker::url() const
{
    return QStringLiteral("mqtt://127.0.0.1:%1").arg(port_);
}

QString TestBroker::tlsUrl() const
{
    return QStringLiteral("mqtts://localhost:%1").arg(tlsPort_);
}

QString TestBroker::caFile() const
{
    return directory_.filePath("ca.pem");
}

bool TestBroker::enableTls()
{
    const auto openssl = [this](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(directory_.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start("openssl", arguments);
        // Also false when openssl cannot be started or takes longer than 20 s.
        return process.waitForFinished(20000) && process.exitCode() == 0;
    };
    // -nodes leaves the key unencrypted, so the broker can load it with nobody there to type a
    // passphrase.
    const QStringList newKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile names(directory_.filePath("names.cnf"));
    if (!names.open(QIODevice::WriteOnly) || names.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n") < 0)
        return false;
    names.close();
    // The order matters: the last step signs server.csr with ca.pem and ca.key, which the first
    // two make. The first failure ends the chain.
    if (!openssl(QStringList{"req", "-x509"} + newKey
                 + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=luxtool test CA"})
        || !openssl(QStringList{"req"} + newKey
                    + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"})
        || !openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.pem", "-days", "2", "-extfile", "names.cnf"}))
        return false;
    // Set only once the certificates exist. Until then it is 0, which start() takes as no TLS port
    // to wait for.
    tlsPort_ = FreeLoopbackPort();
    QFile config(directory_.filePath("broker.conf"));
    if (!config.open(QIODevice::Append))
        return false;
    // cafile, certfile and keyfile belong to the listener line above them, so the plain listener
    // from the constructor stays without TLS.
    const QByteArray listener = "listener " + QByteArray::number(tlsPort_) + " 127.0.0.1\n"
                                "cafile " + caFile().toUtf8() + "\n"
                                "certfile " + directory_.filePath("server.pem").toUtf8() + "\n"
                                "keyfile " + directory_.filePath("server.key").toUtf8() + "\n";
    return config.write(listener) == listener.size();
}

TestSubscriber::TestSubscriber(quint16 port, const QString& prefix) : filter_((prefix + "/#").toUtf8())
{
    mosquitto_lib_init();
    const QByteArray id = "test-subscriber-" + QByteArray::number(port);
    // false asks for a session that outlives the connection: under the same id the broker keeps
    // the subscription and queues QoS 1 messages meanwhile.
    mosq_ = mosquitto_new(id.constData(), false, this);
    mosquitto_connect_callback_set(mosq_, ConnectCallback);
    mosquitto_subscribe_callback_set(mosq_, SubscribeCallback);
    mosquitto_message_callback_set(mosq_, MessageCallback);
    mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
    mosquitto_connect(mosq_, "127.0.0.1", port, 30);
    mosquitto_loop_start(mosq_);
    // A test may publish as soon as the constructor returns, so it waits for the broker's answer
    // to the subscription. After 5 s it only warns.
    if (!QTest::qWaitFor([this] { return subscribed_.load(); }, 5000))
        qWarning("the subscriber did not subscribe");
}

TestSubscriber::~TestSubscriber()
{
    // Disconnecting first lets the network thread end by itself; mosquitto_loop_stop() without
    // force joins that thread, and only then may the client be freed.
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
}

void TestSubscriber::ConnectCallback(mosquitto* mosq, void* self, int code)
{
    // Subscribing here and not once in the constructor repeats it after a reconnection too.
    if (code == 0)
        mosquitto_subscribe(mosq, nullptr, static_cast<TestSubscriber*>(self)->filter_.constData(), 1);
}

void TestSubscriber::SubscribeCallback(mosquitto*, void* self, int, int, const int*)
{
    static_cast<TestSubscriber*>(self)->subscribed_ = true;
}

void TestSubscriber::MessageCallback(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* subscriber = static_cast<TestSubscriber*>(self);
    const std::lock_guard lock(subscriber->mutex_);
    // The message belongs to the library and is gone after the callback, so topic and payload are
    // copied.
    subscriber->messages_.append({QByteArray(message->topic),
                                  QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
                                  message->retain, QDateTime::currentDateTime()});
}

QList<TestSubscriber::Message> TestSubscriber::messages() const
{
    const std::lock_guard lock(mutex_);
    return messages_;
}

QList<QByteArray> TestSubscriber::payloadsOn(const QByteArray& topic) const
{
    QList<QByteArray> payloads;
    for (const Message& message : messages())
        if (message.topic == topic)
            payloads << message.payload;
    return payloads;
}

bool TestSubscriber::waitForPayloads(const QByteArray& topic, qsizetype count, int timeoutMs) const
{
    // More than count also passes; a test that minds duplicates has to compare the payloads
    // themselves.
    return QTest::qWaitFor([&] { return payloadsOn(topic).size() >= count; }, timeoutMs);
}
