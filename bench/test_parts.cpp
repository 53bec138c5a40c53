// The benchmark's parts: one that fails is named in the table with the step
// it was at, and the parts after it still run.
#include "report.h"

#include <QTest>

#include <sstream>
#include <stdexcept>

class TestParts : public QObject {
    Q_OBJECT

private slots:
    void aFailedPartIsReportedAndTheRunGoesOn()
    {
        bench::Table table;
        bench::Parts parts(table, "test");
        parts.Run("first", [&] { table.Add(bench::Row{"a figure", 1, 2, {}, {}, 0}); });
        QVERIFY(!parts.AnyFailed());
        parts.Run("second", [&] {
            parts.Step("starting the peer");
            throw std::runtime_error("cannot start the peer");
        });
        bool thirdRan = false;
        parts.Run("third", [&] { thirdRan = true; });

        QVERIFY(thirdRan);
        QVERIFY(parts.AnyFailed());
        std::ostringstream printed;
        table.Print(printed);
        QVERIFY(printed.str().find("a figure") != std::string::npos);
        QVERIFY2(printed.str().find("second: FAILED at starting the peer: cannot start the peer") != std::string::npos,
                 printed.str().c_str());
    }
};

QTEST_APPLESS_MAIN(TestParts)
#include "test_parts.moc"
