#pragma once

#include "processes.h"

#include <QJsonArray>
#include <QString>
#include <QTemporaryDir>

// A real Prometheus (Debian's) on a free loopback port with a scrape
// configuration of its own: one job, "luxctl", scraping 127.0.0.1:PORT every
// second. Ended by its pid.
class TestPrometheus {
public:
    explicit TestPrometheus(quint16 targetPort);

    bool start(); // true once its API answers
    // The result of an instant query (data.result); empty when it failed.
    QJsonArray query(const QString& expression) const;
    // The value of the query's first series, or NaN while it has none.
    double value(const QString& expression) const;

private:
    QTemporaryDir directory_;
    quint16 port_ = 0;
    ChildProcess process_;
};
