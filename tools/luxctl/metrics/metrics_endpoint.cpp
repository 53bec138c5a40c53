#include "luxctl/metrics/metrics_endpoint.h"

#include "luxctl/metrics/guarded_tcp_server.h"
#include "luxctl/metrics/poll_metrics.h"

#include <QCoreApplication>
#include <QHttpServer>
#include <QLoggingCategory>
#include <QHttpServerResponse>
#include <QThread>

#include <csignal>
#include <future>
#include <pthread.h>

namespace {

constexpr char kExpositionType[] = "text/plain; version=0.0.4; charset=utf-8";

// The HTTP server, made, run and ended on this thread, with its event loop.
class ServerThread : public QThread {
public:
    ServerThread(const MetricsSettings& settings, const PollMetrics& metrics) : settings_(settings), metrics_(metrics)
    {
    }
    ~ServerThread() override
    {
        quit();
        wait();
    }

    // Empty once it listens, else why not.
    QString start()
    {
        std::future<QString> listening = listening_.get_future();
        // At idle priority (SCHED_IDLE): the poll's thread, woken for a
        // tick, always takes the processor from a scrape.
        QThread::start(QThread::IdlePriority);
        return listening.get();
    }

private:
    void run() override
    {
        // A stop signal is for the poll's thread, whose sleep it cuts short.
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);

        QHttpServer http;
        http.route(QStringLiteral("/metrics"), QHttpServerRequest::Method::Get,
                   [this] { return QHttpServerResponse(kExpositionType, metrics_.exposition()); });
        http.route(QStringLiteral("/metrics"), [] {
            QHttpServerResponse response(QHttpServerResponse::StatusCode::MethodNotAllowed);
            response.setHeader("Allow", "GET");
            return response;
        });
        auto* tcp = new GuardedTcpServer(ConnectionLimits{});
        if (!tcp->listen(settings_.address, settings_.port)) {
            listening_.set_value(tcp->errorString());
            delete tcp;
            return;
        }
        http.bind(tcp); // which takes it
        listening_.set_value({});
        exec();
    }

    MetricsSettings settings_;
    const PollMetrics& metrics_;
    std::promise<QString> listening_;
};

class MetricsSink : public ReadingSink {
public:
    MetricsSink(const MetricsSettings& settings, std::function<PollFacts()> facts)
        : metrics_(settings.station, RoundTripBuckets(settings.baud), QStringLiteral(LUXTOOL_VERSION)),
          facts_(std::move(facts)), server_(settings, metrics_)
    {
        metrics_.note(facts_());
    }

    QString start() { return server_.start(); }
    void take(const Reading& reading) override { metrics_.record(reading, facts_()); }

private:
    PollMetrics metrics_;
    std::function<PollFacts()> facts_;
    ServerThread server_; // last: it ends before what it serves from
};

} // namespace

std::optional<MetricsSettings> ParseMetricsAddress(const QString& text, QString* error)
{
    const qsizetype colon = text.lastIndexOf(u':');
    QString host = colon < 0 ? QString() : text.left(colon);
    const QString portText = text.mid(colon + 1);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool isNumber = false;
    const uint port = portText.toUInt(&isNumber);
    MetricsSettings settings;
    settings.port = quint16(port);
    if (host.isEmpty() || host == u"localhost")
        settings.address = QHostAddress(QHostAddress::LocalHost);
    else
        settings.address = QHostAddress(host);
    if (!isNumber || port < 1 || port > 65535 || settings.address.isNull()) {
        *error = QStringLiteral("--metrics takes HOST:PORT or a PORT alone, HOST an IP address or localhost and "
                                "PORT 1 to 65535, not \"%1\".")
                     .arg(text);
        return std::nullopt;
    }
    return settings;
}

std::unique_ptr<ReadingSink> ServeMetrics(const MetricsSettings& settings, std::function<PollFacts()> facts,
                                          QString* error)
{
    // The endpoint speaks plain HTTP, but Qt's HTTP server sets up TLS all
    // the same, and that loads every TLS plug-in, OpenSSL and the system's
    // certificates: some 10 ms of a poll's start. luxctl uses no Qt plug-in,
    // so none is looked for, and Qt's word that it found no TLS is kept out of
    // the journal.
    QCoreApplication::setLibraryPaths({});
    QLoggingCategory::setFilterRules(QStringLiteral("qt.network.ssl.warning=false"));
    auto sink = std::make_unique<MetricsSink>(settings, std::move(facts));
    const QString why = sink->start();
    if (!why.isEmpty()) {
        *error = QStringLiteral("cannot serve /metrics on %1 port %2 (%3); give --metrics another address.")
                     .arg(settings.address.toString())
                     .arg(settings.port)
                     .arg(why);
        return nullptr;
    }
    return sink;
}
