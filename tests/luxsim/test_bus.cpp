/*
 * Checks how several simulated sensors share one line: a request goes to the whole bus, and what
 * comes back is what a master would hear. The helpers build a bus, put one request to it and turn
 * the reply into hex text for comparison. Sensors keep state between requests, so within a test
 * the order of writes and reads matters, while each test starts with a new bus. The last tests
 * cover replies sent at the same time, first through the bus and then through the merging function
 * alone.
 */
#include "hex_bytes.h"

#include "luxsim/bus.h"
#include "protocol/requests.h"

#include <QStringList>
#include <QTest>

#include <vector>

using luxsim::Bus;
using luxsim::BusAnswer;
using luxsim::Bytes;
using luxsim::Daylight;

namespace {

Bus BusOf(const std::vector<int>& addresses)
{
    return Bus(addresses, Daylight(1));
}

// The bus is taken by reference because a write must still hold for the next request. Time stands
// at zero throughout.
BusAnswer Ask(Bus& bus, const modbus::Frame& request)
{
    return bus.Handle(request, luxsim::Nanos{0});
}

// Silence comes out as an empty string, which is how the tests below check that a station no
// longer answers.
QString ReplyTo(Bus& bus, const modbus::Frame& request)
{
    return HexOf(Ask(bus, request).reply);
}

// Parameter row 0 to 4 as the sensor at `station` answers it.
QString ParameterReply(Bus& bus, std::uint8_t station, std::uint16_t row)
{
    // Registers start one above the rows: row 0 is register 1 and row 1 is register 2.
    return ReplyTo(bus, modbus::ReadRequest(station, modbus::kReadHoldingRegisters, 1 + row, 1));
}

} // namespace

class TestBus : public QObject {
    Q_OBJECT

private slots:
    void eachSensorAnswersItsOwnStation()
    {
        Bus bus = BusOf({3, 9});
        QCOMPARE(ParameterReply(bus, 3, 0), QString("03 03 02 27 10 DB B8"));
        QCOMPARE(ParameterReply(bus, 9, 0), QString("09 03 02 27 10 43 B9"));
        // No sensor has station 4, so the request is not accepted. An empty reply alone would not
        // show this, since a broadcast is accepted and also goes unanswered.
        const BusAnswer nobody = Ask(bus, modbus::ReadRequest(4, modbus::kReadHoldingRegisters, 1, 1));
        QVERIFY(!nobody.accepted);
        QVERIFY(nobody.reply.empty());
    }

    void eachSensorKeepsItsOwnParametersAndAddress()
    {
        Bus bus = BusOf({3, 9});
        Ask(bus, modbus::ParameterWriteRequest(3, 1, 100));
        QCOMPARE(ParameterReply(bus, 3, 1), QString("03 03 02 00 64 C0 6F"));
        // Sensor 9 still holds 01 F4, which is 500, while sensor 3 now reads back 00 64, the 100
        // just written.
        QCOMPARE(ParameterReply(bus, 9, 1), QString("09 03 02 01 F4 59 92"));

        // The reply already comes from the new address, 0C for 12. From then on station 9 is
        // silent, and the sensor's parameters have moved with it.
        QCOMPARE(ReplyTo(bus, modbus::AddressChangeRequest(9, 12)), QString("0C 06 0B 0C 00 0C 4A F5"));
        QCOMPARE(ParameterReply(bus, 9, 1), QString());
        QCOMPARE(ParameterReply(bus, 12, 1), QString("0C 03 02 01 F4 95 92"));
        QCOMPARE(ParameterReply(bus, 3, 1), QString("03 03 02 00 64 C0 6F"));
    }

    void broadcastReachesEverySensor()
    {
        Bus bus = BusOf({3, 9});
        const BusAnswer answer = Ask(bus, modbus::ParameterWriteRequest(0, 1, 100));
        QVERIFY(answer.accepted);
        QVERIFY(answer.reply.empty());
        QCOMPARE(ParameterReply(bus, 3, 1), QString("03 03 02 00 64 C0 6F"));
        QCOMPARE(ParameterReply(bus, 9, 1), QString("09 03 02 00 64 58 6E"));
    }

    void oneSensorAnswersTheAddressReadAlone()
    {
        Bus bus = BusOf({7});
        const BusAnswer answer = Ask(bus, modbus::AddressReadRequest());
        QCOMPARE(answer.answering, std::size_t{1});
        QCOMPARE(HexOf(answer.reply), QString("FA 25 02 07 00 01 28 3F"));
    }

    // On a real line two sensors at one address answer in unison.
    void sensorsAtOneAddressAnswerInUnison()
    {
        Bus bus = BusOf({5, 5});
        const BusAnswer answer = Ask(bus, modbus::AddressReadRequest());
        // Equal replies merge into one with a valid CRC, so the bytes cannot reveal the second
        // sensor; only this count does.
        QCOMPARE(answer.answering, std::size_t{2});
        QCOMPARE(HexOf(answer.reply), QString("FA 25 02 05 00 01 89 FF"));
    }

    // Every pair of addresses, and three at once: what arrives is the
    // request's length and never passes its CRC.
    void collidedAddressReadFailsItsCrc()
    {
        for (int first = 1; first <= 247; ++first) {
            // Starting above the first address leaves out equal pairs, which answer in unison, and
            // the same pair in reverse order.
            for (int second = first + 1; second <= 247; ++second) {
                Bus bus = BusOf({first, second});
                const Bytes reply = Ask(bus, modbus::AddressReadRequest()).reply;
                QVERIFY2(reply.size() == 8 && !luxsim::HasValidCrc(reply),
                         qPrintable(QString("%1 and %2: %3").arg(first).arg(second).arg(HexOf(reply))));
            }
        }
        Bus three = BusOf({1, 2, 3});
        const BusAnswer answer = Ask(three, modbus::AddressReadRequest());
        QCOMPARE(answer.answering, std::size_t{3});
        // Seventeen characters are the first six bytes with their spaces. The two CRC bytes are
        // left out, as only their not matching is required.
        QCOMPARE(HexOf(answer.reply).left(17), QString("FA 25 02 00 00 01"));
        QVERIFY(!luxsim::HasValidCrc(answer.reply));
    }

    void collided_data()
    {
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"01 03 02 00 64 B9 AF"} << "01 03 02 00 64 B9 AF";
        QTest::newRow("agreeing") << QStringList{"01 83 02 C0 F1", "01 83 02 C0 F1"} << "01 83 02 C0 F1";
        // A byte the senders disagree on arrives as 00, not as a bitwise mix: 02 and 06 combined
        // by AND would give 02. The CRC bytes differ as well, so they are also 00.
        QTest::newRow("differing bytes are framing errors")
            << QStringList{"FA 25 02 02 00 01 38 3E", "FA 25 02 06 00 01 79 FF"} << "FA 25 02 00 00 01 00 00";
        // The result is as long as the longest reply. Bytes 83 and 03, C0 and 00, F1 and 64
        // collide; B9 AF meets nothing and arrives whole.
        QTest::newRow("the longer goes on alone")
            << QStringList{"01 83 02 C0 F1", "01 03 02 00 64 B9 AF"} << "01 00 02 00 00 B9 AF";
    }

    void collided()
    {
        QFETCH(QStringList, replies);
        QFETCH(QString, line);
        std::vector<Bytes> bytes;
        for (const QString& reply : replies)
            bytes.push_back(Hex(reply));
        QCOMPARE(HexOf(luxsim::Collided(bytes)), line);
    }
};

QTEST_APPLESS_MAIN(TestBus)
#include "test_bus.moc"
