/*
 * Runs a Prometheus server as a child process and reads back what it has stored. The constructor
 * writes the configuration and prepares the process, start() launches it and waits until it is
 * ready, and only then do query() and value() have an API to ask. Configuration, data and log
 * share one temporary directory.
 */
#include "test_prometheus.h"

#include "http_client.h"
#include "loopback.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrlQuery>

#include <csignal>
#include <limits>
#include <sys/prctl.h>

TestPrometheus::TestPrometheus(quint16 targetPort) : port_(FreeLoopbackPort())
{
    const QByteArray config = "global:\n"
                              "  scrape_interval: 1s\n"
                              "  scrape_timeout: 1s\n"
                              "scrape_configs:\n"
                              "  - job_name: luxctl\n"
                              "    static_configs:\n"
                              "      - targets: ['127.0.0.1:" + QByteArray::number(targetPort) + "']\n";
    QFile file(directory_.filePath("prometheus.yml"));
    if (file.open(QIODevice::WriteOnly))
        file.write(config);
    process_.process().setStandardErrorFile(directory_.filePath("prometheus.log"));
    // A test that crashes must not leave its Prometheus behind.
    process_.process().setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

bool TestPrometheus::start()
{
    process_.start("prometheus", {"--config.file=" + directory_.filePath("prometheus.yml"),
                                  "--storage.tsdb.path=" + directory_.filePath("data"),
                                  QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port_)});
    if (!process_.process().waitForStarted())
        return false;
    const QDeadlineTimer deadline(30000);
    // Also ends when the process exits, so a refused configuration does not cost the full 30
    // seconds.
    while (!deadline.hasExpired() && process_.process().state() == QProcess::Running) {
        if (HttpExchange(port_, GetRequest("/-/ready")).body.contains("Ready"))
            return true;
        QThread::msleep(100);
    }
    return false;
}

QJsonArray TestPrometheus::query(const QString& expression) const
{
    QUrlQuery parameters;
    parameters.addQueryItem(QStringLiteral("query"), expression);
    // Expressions hold braces, quotes and spaces, and a bare space would break the request line.
    const QByteArray target = "/api/v1/query?" + parameters.query(QUrl::FullyEncoded).toUtf8();
    // Each step of the chain gives an empty value on a failed answer, so failure ends as an empty
    // array.
    return QJsonDocument::fromJson(HttpExchange(port_, GetRequest(target)).body).object().value("data").toObject().value("result").toArray();
}

double TestPrometheus::value(const QString& expression) const
{
    const QJsonArray result = query(expression);
    // NaN equals no number, so a caller waiting for a value keeps waiting.
    if (result.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    // A sample is a pair of time and value, the value written as a string.
    return result.first().toObject().value("value").toArray().at(1).toString().toDouble();
}
