/*
 * Drives the simulated sensor directly with whole RTU frames, without a line or a process, and
 * checks the bytes it answers. Handle takes a frame and a time, and reports whether the frame was
 * accepted and what to reply; an accepted broadcast has an empty reply. Writes change the sensor's
 * parameters or address, so each test starts with a fresh sensor and the order of its requests
 * matters. Daylight supplies the brightness as a function of seed and time, and it is also checked
 * by itself.
 */
#include "hex_bytes.h"

#include "luxsim/daylight.h"
#include "luxsim/sensor.h"
#include "protocol/requests.h"

#include <QTest>

#include <chrono>
#include <cmath>
#include <random>

using luxsim::Bytes;
using luxsim::Daylight;
using luxsim::Nanos;
using luxsim::Sensor;
using namespace std::chrono_literals;

namespace {

constexpr Nanos kNoon = Daylight::kDayLength / 6; // sun highest: a quarter day after mid-morning start

// Station 1 with daylight seed 1, the seed illuminanceFollowsScaleAndRange uses again to work out
// what to expect.
Sensor FreshSensor()
{
    return Sensor(1, Daylight(1));
}

// Keeps only the reply as hex, empty for silence. Some tests call it just for the write it carries
// out.
QString Answer(Sensor& sensor, const QString& request)
{
    return HexOf(sensor.Handle(Hex(request), kNoon).reply);
}

} // namespace

class TestSensor : public QObject {
    Q_OBJECT

private slots:
    void replies_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reply");
        // Parameters and the sensor's own requests.
        QTest::newRow("read parameter 1") << "01 03 00 01 00 01 D5 CA" << true << "01 03 02 27 10 A2 78";
        QTest::newRow("read all parameters, function 4")
            << "01 04 00 01 00 05 61 C9" << true << "01 04 0A 27 10 01 F4 02 BC 0F A0 FF FF 8A B1";
        QTest::newRow("write parameter 3 is echoed") << "01 06 0A 03 02 BC 7A C3" << true << "01 06 0A 03 02 BC 7A C3";
        QTest::newRow("address read") << "FA 25 02 00 00 01 99 FE" << true << "FA 25 02 01 00 01 C8 3E";
        // The reply already comes from station 2, and the low byte of its register field holds the
        // new address as well: 0B 00 becomes 0B 02.
        QTest::newRow("address change answers from the new address")
            << "01 06 0B 00 00 02 0A 2F" << true << "02 06 0B 02 00 02 AB DC";
        // 0x23 is 35, the top of the range; 36 is refused below.
        QTest::newRow("highest new address") << "01 06 0B 00 00 23 CA 37" << true << "23 06 0B 23 00 23 3D 7F";
        // Exceptions.
        QTest::newRow("unknown function") << "01 10 00 01 00 01 50 09" << true << "01 90 01 8D C0";
        QTest::newRow("address read function at own address") << "01 25 02 00 00 01 8C 75" << true << "01 A5 01 9A 90";
        // The map is registers 0 to 5, and two registers from 5 would reach 6.
        QTest::newRow("read past the map") << "01 03 00 05 00 02 D4 0A" << true << "01 83 02 C0 F1";
        QTest::newRow("read outside the map") << "01 03 00 06 00 01 64 0B" << true << "01 83 02 C0 F1";
        QTest::newRow("read count 0") << "01 03 00 00 00 00 45 CA" << true << "01 83 03 01 31";
        // 0x7E is 126, one more than Modbus allows in a single read.
        QTest::newRow("read count 126") << "01 03 00 00 00 7E C5 EA" << true << "01 83 03 01 31";
        // The checksum is right, so it is the length that is refused, and with an answer rather
        // than silence.
        QTest::newRow("read request one byte long") << "01 03 00 00 00 01 00 0A 63" << true << "01 83 03 01 31";
        QTest::newRow("write outside the parameters") << "01 06 0A 06 00 01 AB D3" << true << "01 86 02 C3 A1";
        // Parameters are read at 1 to 5 but written at 0x0A01 to 0x0A05.
        QTest::newRow("write to a read register") << "01 06 00 01 00 01 19 CA" << true << "01 86 02 C3 A1";
        QTest::newRow("new address 0") << "01 06 0B 00 00 00 8B EE" << true << "01 86 03 02 61";
        QTest::newRow("new address 36") << "01 06 0B 00 00 24 8B F5" << true << "01 86 03 02 61";
        // Frames a device on a shared bus does not answer.
        QTest::newRow("bad CRC") << "01 03 00 00 00 01 84 0B" << false << "";
        QTest::newRow("CRC bytes swapped") << "01 03 00 00 00 01 0A 84" << false << "";
        QTest::newRow("other station") << "02 03 00 00 00 01 84 39" << false << "";
        QTest::newRow("too short") << "01 03" << false << "";
        QTest::newRow("nothing") << "" << false << "";
        // Accepted without a reply: on a shared bus every station would answer at once.
        QTest::newRow("broadcast write") << "00 06 0A 02 00 64 2B E8" << true << "";
    }

    void replies()
    {
        QFETCH(QString, request);
        QFETCH(bool, accepted);
        QFETCH(QString, reply);
        Sensor sensor = FreshSensor();
        const luxsim::SensorAnswer answer = sensor.Handle(Hex(request), kNoon);
        QCOMPARE(answer.accepted, accepted);
        QCOMPARE(HexOf(answer.reply), reply);
    }

    void anyIntactFrameGetsAWellFormedAnswer()
    {
        std::mt19937 random(5);
        // The distributions are over int because the standard does not allow 8-bit types there.
        // `station` picks an index and has to match the size of the array below.
        std::uniform_int_distribution<int> byte(0, 255), length(0, 12), station(0, 3);
        const std::uint8_t stations[] = {0, 1, 2, modbus::kAddressReadStation};
        for (int i = 0; i < 20000; ++i) {
            // New for each frame, since a random write could change the address and silence the
            // sensor for the rest.
            Sensor sensor = FreshSensor();
            Bytes body{stations[station(random)]};
            for (int n = length(random); n > 0; --n)
                body.push_back(static_cast<std::uint8_t>(byte(random)));
            const Bytes reply = sensor.Handle(luxsim::WithCrc(body), kNoon).reply;
            if (reply.empty())
                continue;
            // Five bytes is the shortest reply, an exception: station, function, code and two of
            // CRC.
            QVERIFY2(reply.size() >= 5 && luxsim::HasValidCrc(reply), qPrintable(HexOf(body)));
        }
    }

    void writtenParameterIsReadBack()
    {
        Sensor sensor = FreshSensor();
        Answer(sensor, "01 06 0A 02 00 64 2A 39");
        QCOMPARE(Answer(sensor, "01 03 00 02 00 01 25 CA"), QString("01 03 02 00 64 B9 AF"));
    }

    void broadcastWriteIsCarriedOut()
    {
        Sensor sensor = FreshSensor();
        // No reply comes back, so only the read that follows shows that the value 0x0064 was
        // stored.
        Answer(sensor, "00 06 0A 02 00 64 2B E8");
        QCOMPARE(Answer(sensor, "01 03 00 02 00 01 25 CA"), QString("01 03 02 00 64 B9 AF"));
    }

    void changedAddressIsTheOnlyOneAnswered()
    {
        Sensor sensor = FreshSensor();
        Answer(sensor, "01 06 0B 00 00 02 0A 2F");
        QCOMPARE(sensor.Address(), std::uint8_t{2});
        // The old address now gets silence, while station 2 still has parameter 1 unchanged.
        QCOMPARE(Answer(sensor, "01 03 00 01 00 01 D5 CA"), QString());
        QCOMPARE(Answer(sensor, "02 03 00 01 00 01 D5 F9"), QString("02 03 02 27 10 E6 78"));
        QCOMPARE(Answer(sensor, "FA 25 02 00 00 01 99 FE"), QString("FA 25 02 02 00 01 38 3E"));
    }

    void illuminanceIsRegisterZero()
    {
        Sensor sensor = FreshSensor();
        const Bytes reply = sensor.Handle(Hex("01 03 00 00 00 06 C5 C8"), kNoon).reply;
        // Six registers make 3 + 12 + 2 = 17 bytes. The size is checked before any byte is
        // indexed.
        QCOMPARE(reply.size(), std::size_t(modbus::ReadReplyLength(6)));
        QCOMPARE(reply[2], std::uint8_t{12});
        QCOMPARE(reply[3] << 8 | reply[4], int(sensor.Illuminance(kNoon)));
        // Skips the three header bytes and the illuminance, and leaves off the CRC, so only
        // parameters 1 to 5 remain.
        QCOMPARE(HexOf(Bytes(reply.begin() + 5, reply.end() - 2)), QString("27 10 01 F4 02 BC 0F A0 FF FF"));
        QVERIFY(luxsim::HasValidCrc(reply));
    }

    void illuminanceFollowsScaleAndRange()
    {
        Sensor sensor = FreshSensor();
        const double lux = Daylight(1).Lux(kNoon);
        QCOMPARE(sensor.Illuminance(kNoon), std::uint16_t(std::lround(lux)));

        // 0x4E20 is 20000, twice the default of 10000, which stands for a scale of 1.
        Answer(sensor, "01 06 0A 01 4E 20 EF AA"); // scale 2.0000
        // Limited before the cast, as a larger value would wrap around in 16 bits. The suffix on
        // 65535l gives std::min two arguments of type long.
        QCOMPARE(sensor.Illuminance(kNoon), std::uint16_t(std::min(65535l, std::lround(2 * lux))));

        Answer(sensor, "01 06 0A 05 01 F4 9A 04"); // range 500 lux
        // The scale of 2 still applies, and the result is cut to exactly the new range.
        QCOMPARE(sensor.Illuminance(kNoon), std::uint16_t{500});
    }

    void daylightIsReproducible()
    {
        const Daylight first(7), again(7), other(8);
        bool otherDiffers = false;
        for (Nanos t = 0s; t < Daylight::kDayLength; t += 997ms) {
            QCOMPARE(again.Lux(t), first.Lux(t));
            // Two seeds may agree at some moments, so one difference anywhere in the day is
            // enough.
            otherDiffers = otherDiffers || other.Lux(t) != first.Lux(t);
        }
        QVERIFY(otherDiffers);
    }

    void daylightIsPlausible()
    {
        const Daylight daylight(3);
        double darkest = daylight.Lux(0s), brightest = darkest, previous = darkest;
        // Two days, so the step from one day into the next is covered too.
        for (Nanos t = 100ms; t < 2 * Daylight::kDayLength; t += 100ms) {
            const double lux = daylight.Lux(t);
            // Allows 3 % of the last reading plus 100 lux: 700 lux at 20000, and about 100 in the
            // dark, where a percentage alone would be too strict.
            QVERIFY2(std::abs(lux - previous) <= 0.03 * previous + 100.0, "readings 100 ms apart jump");
            darkest = std::min(darkest, lux);
            brightest = std::max(brightest, lux);
            previous = lux;
        }
        QVERIFY(darkest > 0.0 && darkest < 20.0);
        // The upper limit is the largest value a 16-bit register can hold.
        QVERIFY(brightest > 20000.0 && brightest <= 65535.0);
        QVERIFY(daylight.Lux(kNoon) > 10 * daylight.Lux(kNoon + Daylight::kDayLength / 2));
    }
};

QTEST_APPLESS_MAIN(TestSensor)
#include "test_sensor.moc"
