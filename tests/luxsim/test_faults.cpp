/*
 * Checks how faults are read from text and how a plan of them spoils a good reply. The helpers
 * turn fault texts into a plan and apply it to one numbered request, so no bus or serial line is
 * needed. A plan strikes at every k-th request, except that a hangup goes by a request number of
 * its own. Each application starts from the same random seed and keeps nothing from the one
 * before.
 */
#include "hex_bytes.h"

#include "luxsim/faults.h"

#include <QStringList>
#include <QTest>

#include <chrono>

using luxsim::Bytes;
using luxsim::FaultKind;
using luxsim::FaultPlan;

// Lets the enum be a column of a test table; it has to stand outside any namespace and ahead of
// the first use.
Q_DECLARE_METATYPE(FaultKind)

namespace {

// A sound reply of seven bytes: station 1, function 3, two data bytes holding 100, and a CRC that
// matches.
const QString kReply = "01 03 02 00 64 B9 AF";

// The parse result is dereferenced unchecked, so pass only texts that parse. With the default of 1
// the plan strikes at each request.
FaultPlan PlanOf(const QStringList& texts, int every = 1)
{
    FaultPlan plan;
    plan.every = every;
    for (const QString& text : texts)
        plan.faults.push_back(*luxsim::ParseFault(text.toStdString()));
    return plan;
}

// Seeding anew at each call makes garbage and burst bytes the same on every run, whatever order
// the tests go in. Request numbers start at 1.
luxsim::FaultedReply Apply(const FaultPlan& plan, std::uint64_t requestNumber, const QString& reply = kReply)
{
    std::mt19937 random(1);
    return luxsim::ApplyFaults(plan, Hex(reply), requestNumber, random);
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<FaultKind>("kind");
        QTest::addColumn<int>("argument");
        QTest::newRow("noreply") << "noreply" << true << FaultKind::NoReply << 0;
        QTest::newRow("delay") << "delay:250" << true << FaultKind::Delay << 250;
        // Zero is a valid length, cutting the whole reply away, though it is refused below for an
        // exception code and for a hangup.
        QTest::newRow("short to nothing") << "short:0" << true << FaultKind::Short << 0;
        QTest::newRow("exception") << "exception:4" << true << FaultKind::Exception << 4;
        QTest::newRow("hangup") << "hangup:3" << true << FaultKind::Hangup << 3;
        // In the rows that must not parse, the kind and the number only fill the columns; parse()
        // does not look at them.
        QTest::newRow("unknown kind") << "bogus" << false << FaultKind::NoReply << 0;
        QTest::newRow("surplus number") << "badcrc:1" << false << FaultKind::NoReply << 0;
        QTest::newRow("missing number") << "burst" << false << FaultKind::NoReply << 0;
        QTest::newRow("empty number") << "delay:" << false << FaultKind::NoReply << 0;
        QTest::newRow("negative") << "delay:-1" << false << FaultKind::NoReply << 0;
        QTest::newRow("not a number") << "short:x" << false << FaultKind::NoReply << 0;
        QTest::newRow("trailing text") << "short:3x" << false << FaultKind::NoReply << 0;
        QTest::newRow("exception code 0") << "exception:0" << false << FaultKind::NoReply << 0;
        // The code has to fit the single byte it takes in an exception reply, so 256 is one too
        // many.
        QTest::newRow("exception code above a byte") << "exception:256" << false << FaultKind::NoReply << 0;
        QTest::newRow("hangup before any request") << "hangup:0" << false << FaultKind::NoReply << 0;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(FaultKind, kind);
        QFETCH(int, argument);
        const auto fault = luxsim::ParseFault(text.toStdString());
        QCOMPARE(fault.has_value(), valid);
        if (valid) {
            QCOMPARE(fault->kind, kind);
            QCOMPARE(fault->argument, argument);
        }
    }

    void apply_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("prefix"); // what the spoilt reply starts with
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("crcValid");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("none") << QStringList{} << kReply << 7 << true << 0;
        QTest::newRow("noreply") << QStringList{"noreply"} << "" << 0 << false << 0;
        QTest::newRow("delay") << QStringList{"delay:30"} << kReply << 7 << true << 30;
        // The expected prefix stops before the last byte: the first six bytes stay as they were,
        // and the change to the seventh breaks the CRC.
        QTest::newRow("badcrc") << QStringList{"badcrc"} << "01 03 02 00 64 B9" << 7 << false << 0;
        QTest::newRow("short") << QStringList{"short:3"} << "01 03 02" << 3 << false << 0;
        QTest::newRow("short beyond the reply") << QStringList{"short:20"} << kReply << 7 << true << 0;
        // Garbage keeps the length of the reply it replaces. Its bytes are random, so no prefix is
        // expected, only a CRC that fails.
        QTest::newRow("garbage") << QStringList{"garbage"} << "" << 7 << false << 0;
        // The five extra bytes follow the intact reply, 7 + 5 = 12, and the CRC fails because it
        // is checked over all twelve.
        QTest::newRow("burst") << QStringList{"burst:5"} << kReply << 12 << false << 0;
        // The exception replaces the reply: function 03 with its top bit set is 83, then the code,
        // then a CRC made anew, so the frame is valid.
        QTest::newRow("exception") << QStringList{"exception:4"} << "01 83 04 40 F3" << 5 << true << 0;
        // The plan lists the cut first, yet the exception is made before it. Cutting first would
        // leave a whole exception reply of five bytes, not three.
        QTest::newRow("exception, then cut, whatever the order")
            << QStringList{"short:3", "exception:4"} << "01 83 04" << 3 << false << 0;
        QTest::newRow("delays add up") << QStringList{"delay:30", "delay:12"} << kReply << 7 << true << 42;
    }

    void apply()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, prefix);
        QFETCH(int, length);
        QFETCH(bool, crcValid);
        QFETCH(int, delayMs);
        const luxsim::FaultedReply spoilt = Apply(PlanOf(faults), 1);
        QVERIFY2(HexOf(spoilt.bytes).startsWith(prefix), qPrintable(HexOf(spoilt.bytes)));
        QCOMPARE(int(spoilt.bytes.size()), length);
        QCOMPARE(luxsim::HasValidCrc(spoilt.bytes), crcValid);
        QCOMPARE(spoilt.delay, std::chrono::milliseconds(delayMs));
        // None of the rows contains a hangup, so no other fault may close the line.
        QVERIFY(!spoilt.hangUpAfter);
    }

    void faultsHitEveryKthRequest()
    {
        const FaultPlan plan = PlanOf({"noreply"}, 3);
        // Of the seven requests only 3 and 6 lose their reply.
        for (std::uint64_t request = 1; request <= 7; ++request)
            QCOMPARE(Apply(plan, request).bytes.empty(), request % 3 == 0);
    }

    void hangupKeepsItsOwnCount()
    {
        // The hangup comes at request 2 although the other faults wait for request 5. The check
        // after the loop shows that it does not bring the bad CRC forward with it.
        const FaultPlan plan = PlanOf({"hangup:2", "badcrc"}, 5);
        for (std::uint64_t request = 1; request <= 5; ++request)
            QCOMPARE(Apply(plan, request).hangUpAfter, request == 2);
        QVERIFY(luxsim::HasValidCrc(Apply(plan, 2).bytes));
    }

    void silenceStaysSilent()
    {
        // Burst and garbage have no reply to spoil and must not invent one, but the hangup still
        // takes effect on a silent request.
        const luxsim::FaultedReply spoilt = Apply(PlanOf({"burst:5", "garbage", "hangup:1"}), 1, "");
        QVERIFY(spoilt.bytes.empty());
        QVERIFY(spoilt.hangUpAfter);
    }
};

QTEST_APPLESS_MAIN(TestFaults)
#include "test_faults.moc"
