// The poll's figures at /metrics: the exposition text as Prometheus' own
// checker reads it, the round trip's buckets, the address --metrics takes,
// and the server over real loopback connections: what it answers, and the
// bounds that keep a slow or hostile client from holding it up.
#include "luxctl/metrics/metrics_endpoint.h"
#include "luxctl/metrics/poll_metrics.h"

#include "http_client.h"
#include "loopback.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The station keeps its default here, so a test that looks for a station label from the reading
// sets it afterwards.
Reading ReadingOf(Reading::Status status, std::optional<std::uint16_t> lux, qint64 msSinceEpoch)
{
    Reading reading;
    reading.time = ReadingTime{msSinceEpoch, 0};
    reading.status = status;
    reading.lux = lux;
    return reading;
}

// A series as the exposition writes it, given with ' for each ".
QByteArray Series(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

// The value of the sample whose name and labels are `series`, as written.
QByteArray SampleOf(const QByteArray& text, const QByteArray& series)
{
    // The space after the series makes the whole name match, not just the start of a longer one.
    // What follows is returned complete, so a sample with a timestamp gives both, as in "523
    // 1798714469123". A series that is absent gives an empty array.
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(series + ' '))
            return line.mid(series.size() + 1);
    return {};
}

// What `promtool check metrics` says of the text: empty when it accepts it.
QString PromtoolFaults(const QByteArray& text)
{
    QProcess promtool;
    promtool.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
    promtool.write(text);
    // promtool reads its input to the end, so without this it would wait for more until the
    // timeout below.
    promtool.closeWriteChannel();
    if (!promtool.waitForFinished(20000))
        return QStringLiteral("promtool did not finish");
    const QString said = QString::fromUtf8(promtool.readAllStandardOutput() + promtool.readAllStandardError());
    return promtool.exitCode() == 0 ? QString() : said;
}

// Whether the server closes the connection within `withinMs`, while the
// client has sent `bytes` and keeps still.
bool ClosedAfter(quint16 port, const QByteArray& bytes, int withinMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A connection that was never made does not count as one the server closed.
    if (!socket.waitForConnected(3000))
        return false;
    socket.write(bytes);
    socket.waitForBytesWritten(3000);
    QDeadlineTimer deadline(withinMs);
    // waitForReadyRead also returns when data arrives, so an answer from the server does not end
    // the wait; only the closing or the deadline does. The lower bound of 1 ms covers a deadline
    // that runs out between the check and the call.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    return socket.state() != QAbstractSocket::ConnectedState;
}

} // namespace

// One endpoint, started in initTestCase, serves all the tests that connect to port_, while the
// exposition tests build a PollMetrics of their own. HttpExchange blocks the test thread without
// running its event loop, so the endpoint has to answer without help from that loop. QTest runs
// the slots in the order they are declared, and what the sink has taken stays for the later ones.
class TestMetricsEndpoint : public QObject {
    Q_OBJECT

    PollFacts facts_;
    quint16 port_ = 0;
    // Declared after facts_ and so destroyed before it: the callback given to ServeMetrics reads
    // facts_ through this object.
    std::unique_ptr<ReadingSink> endpoint_;

private slots:
    void initTestCase()
    {
        port_ = FreeLoopbackPort();
        QString error;
        const auto settings = ParseMetricsAddress(QString::number(port_), &error);
        QVERIFY2(settings, qPrintable(error));
        // The callback returns facts_ as it is at the moment of the call, so a test has to set
        // facts_ before it hands the sink a reading.
        endpoint_ = ServeMetrics(*settings, [this] { return facts_; }, &error);
        QVERIFY2(endpoint_, qPrintable(error));
    }

    void expositionIsWhatPrometheusReads()
    {
        PollMetrics metrics(7, RoundTripBuckets(9600), QStringLiteral("1.0"));
        const qint64 t = 1'798'714'469'123;
        // A round trip of 20 ms, the line up, a broker that is not connected with 37 readings
        // queued, and 3 log rows unwritten.
        PollFacts answered{20ms, true, PollFacts::Broker{false, 37}, 3};
        metrics.record(ReadingOf(Reading::Status::Good, 523, t), answered);
        answered.roundTrip = 40ms;
        metrics.record(ReadingOf(Reading::Status::Bad, std::nullopt, t + 1000), answered);
        // A missed reading has no round trip, and here the line is down and there is neither a
        // broker nor a log.
        metrics.record(ReadingOf(Reading::Status::Missed, std::nullopt, t + 2000), {std::nullopt, false, {}, {}});
        const QByteArray text = metrics.exposition();
        QCOMPARE(PromtoolFaults(text), QString());

        // The last reading was missed: the value goes with the time it was read.
        QCOMPARE(SampleOf(text, Series("luxctl_illuminance_lux{station='7'}")), QByteArray("523 1798714469123"));
        // The same time as above, in seconds: the milliseconds have to survive as three decimals.
        QCOMPARE(SampleOf(text, Series("luxctl_last_good_reading_timestamp_seconds{station='7'}")),
                 QByteArray("1798714469.123"));
        for (const char* status : {"good", "bad", "missed"})
            QCOMPARE(SampleOf(text, Series("luxctl_readings_total{station='7',status='") + status + "\"}"),
                     QByteArray("1"));
        // 20 ms is past the first bucket (19.5 ms), 40 ms past the third (31.3 ms); a missed one has none.
        QCOMPARE(SampleOf(text, Series("luxctl_request_round_trip_seconds_bucket{station='7',le='0.0195'}")), "0");
        // Buckets are cumulative. The 20 ms reading is counted from 0.0234 upwards and the 40 ms
        // one from 0.0469, so the count goes 0, 1, 2 and +Inf equals the total of 2. The sum is
        // 0.02 + 0.04 = 0.06 seconds.
        QCOMPARE(SampleOf(text, Series("luxctl_request_round_trip_seconds_bucket{station='7',le='0.0234'}")), "1");
        QCOMPARE(SampleOf(text, Series("luxctl_request_round_trip_seconds_bucket{station='7',le='0.0469'}")), "2");
        QCOMPARE(SampleOf(text, Series("luxctl_request_round_trip_seconds_bucket{station='7',le='+Inf'}")), "2");
        QCOMPARE(SampleOf(text, Series("luxctl_request_round_trip_seconds_count{station='7'}")), "2");
        QCOMPARE(SampleOf(text, Series("luxctl_request_round_trip_seconds_sum{station='7'}")).toDouble(), 0.06);
        // The facts as of the last reading: without a broker and a log now.
        QCOMPARE(SampleOf(text, "luxctl_line_up"), "0");
        // Without a broker its series are absent, not zero; a zero for luxctl_broker_connected
        // stands for a broker that is configured but not reached, as further down.
        QVERIFY(!text.contains("luxctl_broker_"));
        QVERIFY(!text.contains("luxctl_log_unwritten_rows_total"));
        QVERIFY(text.contains(Series("luxctl_build_info{version='1.0',qt_version='")));

        // The last reading is good again, so the value stands alone: "530" without a timestamp
        // after it. The broker and log series come back with the facts.
        metrics.record(ReadingOf(Reading::Status::Good, 530, t + 3000), answered);
        const QByteArray fresh = metrics.exposition();
        QCOMPARE(SampleOf(fresh, Series("luxctl_illuminance_lux{station='7'}")), "530");
        QCOMPARE(SampleOf(fresh, "luxctl_broker_connected"), "0");
        QCOMPARE(SampleOf(fresh, "luxctl_broker_queued_readings"), "37");
        QCOMPARE(SampleOf(fresh, "luxctl_log_unwritten_rows_total"), "3");
        QCOMPARE(PromtoolFaults(fresh), QString());
    }

    void beforeTheFirstGoodReadingThereIsNoValue()
    {
        PollMetrics metrics(1, RoundTripBuckets(9600), QStringLiteral("1.0"));
        // Only a missed reading has been recorded, so the two series about a good value have to be
        // left out altogether, since a zero would read as a measured darkness.
        metrics.record(ReadingOf(Reading::Status::Missed, std::nullopt, 0), {});
        const QByteArray text = metrics.exposition();
        QVERIFY(!text.contains("luxctl_illuminance_lux"));
        QVERIFY(!text.contains("luxctl_last_good_reading_timestamp_seconds"));
        QCOMPARE(PromtoolFaults(text), QString());
    }

    void bucketsFollowTheBaudRate()
    {
        const std::vector<double> slow = RoundTripBuckets(4800);
        const std::vector<double> fast = RoundTripBuckets(19200);
        // The loop below indexes both vectors by the size of the first, so this check has to come
        // before it.
        QCOMPARE(slow.size(), fast.size());
        // 15 bytes of 10 bits at 19200 baud are 7.8 ms on the wire; the first bucket is a little more.
        QVERIFY(fast.front() > 0.0078 && fast.front() < 0.011);
        // 4800 baud is a quarter of 19200, so each bound is four times as long. The tolerance
        // leaves room for rounded bounds.
        for (std::size_t i = 0; i < slow.size(); ++i)
            QVERIFY(std::abs(slow[i] / fast[i] - 4) < 0.05);
        QVERIFY(std::is_sorted(slow.begin(), slow.end()));
    }

    void address_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::newRow("a port alone: loopback") << "9464" << "127.0.0.1" << 9464;
        QTest::newRow("colon and port") << ":9464" << "127.0.0.1" << 9464;
        QTest::newRow("localhost") << "localhost:9464" << "127.0.0.1" << 9464;
        QTest::newRow("every address") << "0.0.0.0:9464" << "0.0.0.0" << 9464;
        QTest::newRow("IPv6") << "[::1]:9464" << "::1" << 9464;
        // Only localhost is taken as a name; any other host has to be given as a numeric address.
        QTest::newRow("a host name") << "metrics.plant:9464" << "" << 0;
        // Binding to port 0 would let the system choose a port that no scraper knows.
        QTest::newRow("port zero") << "127.0.0.1:0" << "" << 0;
        // One more than the largest 16-bit port: cut down to 16 bits it would turn into 0.
        QTest::newRow("port too big") << "65536" << "" << 0;
        QTest::newRow("no port") << "127.0.0.1:" << "" << 0;
        QTest::newRow("empty") << "" << "" << 0;
    }

    void address()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(int, port);
        QString error;
        const auto settings = ParseMetricsAddress(text, &error);
        // Runs before settings is looked into; an empty address column means that the text must be
        // refused.
        QCOMPARE(settings.has_value(), !address.isEmpty());
        if (settings) {
            QCOMPARE(settings->address, QHostAddress(address));
            QCOMPARE(int(settings->port), port);
        } else {
            QVERIFY(error.startsWith("--metrics takes HOST:PORT"));
        }
    }

    void aTakenPortIsSaid()
    {
        QString error;
        // The address itself is fine, so parsing succeeds. endpoint_ has held the port since
        // initTestCase, and only the listening fails.
        auto settings = ParseMetricsAddress(QString::number(port_), &error);
        QVERIFY(!ServeMetrics(*settings, [] { return PollFacts{}; }, &error));
        QVERIFY2(error.contains(QStringLiteral("cannot serve /metrics on 127.0.0.1 port %1").arg(port_)),
                 qPrintable(error));
    }

    void onlyGetMetricsIsAnswered_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("GET /metrics") << GetRequest("/metrics") << QByteArray("HTTP/1.1 200 OK");
        // A query after the path is ignored, while the rows below show that the path itself has to
        // match in full.
        QTest::newRow("GET /metrics?x=1") << GetRequest("/metrics?x=1") << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("GET /") << GetRequest("/") << QByteArray("HTTP/1.1 404 Not Found");
        QTest::newRow("GET /metrics/x") << GetRequest("/metrics/x") << QByteArray("HTTP/1.1 404 Not Found");
        QTest::newRow("GET /metricsx") << GetRequest("/metricsx") << QByteArray("HTTP/1.1 404 Not Found");
        // The two body bytes come with the request, so the refusal has to be right for a method
        // that carries a body as well.
        QTest::newRow("POST /metrics")
            << QByteArray("POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nConnection: close\r\n\r\nab")
            << QByteArray("HTTP/1.1 405 Method Not Allowed");
        QTest::newRow("DELETE /metrics") << QByteArray("DELETE /metrics HTTP/1.1\r\nConnection: close\r\n\r\n")
                                         << QByteArray("HTTP/1.1 405 Method Not Allowed");
    }

    void onlyGetMetricsIsAnswered()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        const HttpAnswer answer = HttpExchange(port_, request);
        QCOMPARE(answer.statusLine, status);
        // The sink has taken no reading yet when these rows run, so this also checks that the text
        // is valid before the first one. The bodies of refusals are no exposition and are not
        // checked.
        if (status.endsWith("200 OK"))
            QCOMPARE(PromtoolFaults(answer.body), QString());
    }

    void theSinkServesTheLastReadingWithItsFacts()
    {
        // Set before take(), so that the broker's state served below belongs to this reading.
        facts_ = {15ms, true, PollFacts::Broker{true, 0}, 0};
        Reading reading = ReadingOf(Reading::Status::Good, 812, QDateTime::currentMSecsSinceEpoch());
        reading.station = 1;
        endpoint_->take(reading);
        const HttpAnswer answer = HttpExchange(port_, GetRequest("/metrics"));
        QCOMPARE(answer.statusLine, "HTTP/1.1 200 OK");
        QCOMPARE(SampleOf(answer.body, Series("luxctl_illuminance_lux{station='1'}")), "812");
        QCOMPARE(SampleOf(answer.body, "luxctl_broker_connected"), "1");
    }

    // A connection that keeps sending without ending its request, one that
    // sends half a request and waits, and one that idles after its answer.
    void aClientIsCutOffPastItsRequestsBounds()
    {
        // The header goes on for 64 KiB without the blank line that would end the request. The
        // limit of one second is well below the 4.5 seconds the next case has to last, so it is
        // the size that ends this connection, not the time.
        QVERIFY(ClosedAfter(port_, "GET /metrics HTTP/1.1\r\nX-Long: " + QByteArray(64 * 1024, 'a'), 1000));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(ClosedAfter(port_, "GET /metr", 8000));
        // Half a request must get its time: closing at once would pass the check above, so this
        // one sets the lower bound.
        QVERIFY2(waited.elapsed() >= 4500, "cut off before its time was up");
        // A complete request that does not ask for the connection to be closed. ClosedAfter waits
        // on past the answer, so this measures the idle time after it.
        QVERIFY(ClosedAfter(port_, "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", 8000));
    }

    void connectionsBeyondTheLimitAreClosedAtOnce()
    {
        std::vector<std::unique_ptr<QTcpSocket>> held;
        // Sixteen silent connections use up all the places the server gives; they are held open by
        // staying in the vector.
        for (int i = 0; i < 16; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost, port_);
            QVERIFY(held.back()->waitForConnected(3000));
        }
        // waitForConnected succeeds once the kernel has completed the connection, which can be
        // before the server has accepted it. The wait is also short enough that none of the
        // sixteen is cut off for idling.
        QTest::qWait(200); // the server has taken them all
        // Nothing is sent, so the closing can only come from the limit. The next line shows that a
        // proper request gets no status line either.
        QVERIFY(ClosedAfter(port_, {}, 1000));
        QCOMPARE(HttpExchange(port_, GetRequest("/metrics")).statusLine, QByteArray());
        held.clear();
        // The server learns of the closed sockets a little later, so the request is repeated until
        // a place is free again.
        QVERIFY(QTest::qWaitFor([this] { return HttpExchange(port_, GetRequest("/metrics")).statusLine == "HTTP/1.1 200 OK"; }, 3000));
    }
};

QTEST_GUILESS_MAIN(TestMetricsEndpoint)
#include "test_metrics_endpoint.moc"
