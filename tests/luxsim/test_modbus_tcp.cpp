// The simulator's side of Modbus TCP: requests cut out of the stream by
// their MBAP length, and replies framed under the request's transaction id
// before the faults spoil them.
#include "hex_bytes.h"

#include "luxsim/faults.h"
#include "luxsim/mbap_assembler.h"

#include <QTest>

using luxsim::MbapAssembler;
using luxsim::Nanos;

namespace {

constexpr Nanos kAt{1000};

// Drains the assembler, writing each frame as its decimal transaction id and then its bytes in
// hex. TakeFrame has to come back empty once no whole frame is left, or the loop would not end.
QStringList TakeAll(MbapAssembler& assembler)
{
    QStringList frames;
    while (const auto frame = assembler.TakeFrame(kAt))
        frames << QStringLiteral("%1 %2").arg(frame->transaction).arg(HexOf(frame->bytes));
    return frames;
}

} // namespace

class TestModbusTcp : public QObject {
    Q_OBJECT

private slots:
    // Each request as the RTU frame it stands for, with its transaction id, however the stream cuts it.
    void requestsFromTheStream_data()
    {
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QStringList>("frames");
        // Transaction 7, protocol 0, length 6, then six bytes from the unit on. The expected frame
        // is those six with the RTU checksum 84 0A added, since Modbus TCP carries none.
        const QString query = "00 07 00 00 00 06 01 03 00 00 00 01";
        const QString addressRead = "00 08 00 00 00 06 FA 25 02 00 00 01";
        QTest::newRow("one read") << QStringList{query} << QStringList{"7 01 03 00 00 00 01 84 0A"};
        QTest::newRow("byte by byte") << query.split(' ') << QStringList{"7 01 03 00 00 00 01 84 0A"};
        QTest::newRow("two in one read, the address read at unit 250")
            << QStringList{query + ' ' + addressRead}
            << QStringList{"7 01 03 00 00 00 01 84 0A", "8 FA 25 02 00 00 01 99 FE"};
        QTest::newRow("cut in the header") << QStringList{"00 07 00", "00 00 06 01 03 00 00 00 01"}
                                           << QStringList{"7 01 03 00 00 00 01 84 0A"};
        QTest::newRow("not whole yet") << QStringList{"00 07 00 00 00 06 01 03 00"} << QStringList{};
        // Read as a header, the first eight bytes give transaction 0x0103, protocol 0 and length
        // 1, which leaves no room for a function code after the unit. The good query behind them
        // in the same read is lost too, while the one in the next read is framed afresh.
        QTest::newRow("not Modbus TCP, dropped with what follows")
            << QStringList{"01 03 00 00 00 01 84 0A " + query, query} << QStringList{"7 01 03 00 00 00 01 84 0A"};
    }

    void requestsFromTheStream()
    {
        QFETCH(QStringList, reads);
        MbapAssembler assembler;
        for (const QString& read : reads)
            assembler.Receive(Hex(read), kAt);
        QTEST(TakeAll(assembler), "frames");
        // Holds for the half-received row as well: a frame begun has no time at which it completes
        // by itself.
        QVERIFY(!assembler.CompletesAt());
    }

    void clearForgetsAFrameBegun()
    {
        MbapAssembler assembler;
        assembler.Receive(Hex("00 07 00 00 00 06 01 03"), kAt);
        // Without this the first frame would still want four bytes and take 00 09 00 00 from the
        // next read, coming out as transaction 7.
        assembler.Clear();
        assembler.Receive(Hex("00 09 00 00 00 06 01 03 00 00 00 01"), kAt);
        QCOMPARE(TakeAll(assembler), QStringList{"9 01 03 00 00 00 01 84 0A"});
    }

    // The exception replaces the sensor's reply; the other faults spoil the frame on the wire.
    void faultsSpoilTheFrame_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<int>("randomAfter"); // random bytes after the frame
        const QString reply = "00 07 00 00 00 05 01 03 02 00 64";
        QTest::newRow("none") << "" << reply << 0;
        // The length falls from 5 to 3, so the exception is put in before the header is built;
        // "short:4" cuts the finished frame instead and leaves its length field at 5.
        QTest::newRow("exception") << "exception:2" << "00 07 00 00 00 03 01 83 02" << 0;
        QTest::newRow("short") << "short:4" << "00 07 00 00" << 0;
        // 0x64 with every bit inverted is 0x9B. With no checksum on this wire, the last data byte
        // is the one hit.
        QTest::newRow("badcrc, on its last byte") << "badcrc" << "00 07 00 00 00 05 01 03 02 00 9B" << 0;
        QTest::newRow("burst after the frame") << "burst:3" << reply << 3;
    }

    void faultsSpoilTheFrame()
    {
        QFETCH(QString, fault);
        QFETCH(QString, wire);
        QFETCH(int, randomAfter);
        luxsim::FaultPlan plan;
        if (!fault.isEmpty())
            plan.faults.push_back(*luxsim::ParseFault(fault.toStdString()));
        luxsim::ReceivedFrame request{Hex("01 03 00 00 00 01 84 0A"), kAt, kAt, 7};
        const MbapAssembler framing;
        std::mt19937 random(1);
        const luxsim::FaultedReply reply = luxsim::ApplyFaults(
            plan, Hex("01 03 02 00 64 B9 AF"), 1, random,
            [&](luxsim::Bytes bytes) { return framing.OnTheLine(request, std::move(bytes)); });
        const luxsim::Bytes frame = Hex(wire);
        // Compared first, so that the prefix taken below stays inside the reply; the random bytes
        // are only counted.
        QCOMPARE(reply.bytes.size(), frame.size() + std::size_t(randomAfter));
        QCOMPARE(HexOf(luxsim::Bytes(reply.bytes.begin(), reply.bytes.begin() + std::ptrdiff_t(frame.size()))), wire);
    }
};

QTEST_APPLESS_MAIN(TestModbusTcp)
#include "test_modbus_tcp.moc"
