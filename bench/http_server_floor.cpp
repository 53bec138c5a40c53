// The floor of a /metrics scrape: Qt's HTTP server alone, answering GET
// /metrics with a fixed text as long as luxctl's, for as long as asked.
//   bench_http_server_floor PORT SECONDS
#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTimer>

#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    QCoreApplication::setLibraryPaths({}); // as luxctl's endpoint: no TLS plug-ins
    QCoreApplication application(argc, argv);
    const QByteArray body(2000, 'x');
    QHttpServer http;
    http.route(QStringLiteral("/metrics"), QHttpServerRequest::Method::Get,
               [&body] { return QHttpServerResponse("text/plain; version=0.0.4", body); });
    auto* tcp = new QTcpServer;
    if (!tcp->listen(QHostAddress::LocalHost, quint16(std::stoi(argv[1]))))
        return 1;
    http.bind(tcp); // which takes it
    QTimer::singleShot(std::stoi(argv[2]) * 1000, &application, &QCoreApplication::quit);
    return application.exec();
}
