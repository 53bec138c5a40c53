/*
 * Checks the Modbus TCP side: reading the MBAP header, turning RTU frames into MBAP frames and
 * back, and finding the reply to one transaction in a received byte stream. The rows are written
 * as hex text, which Hex turns into bytes before each call and HexOf turns back for comparison.
 * The three parts share one rule, that the length field counts the bytes from the unit id on, so a
 * frame takes 6 bytes more than its length says.
 */
#include "protocol/hex_text.h"
#include "protocol/mbap.h"
#include "protocol/mbap_reply.h"

#include <QTest>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using State = modbus::MbapReplyScan::State;

// QByteArray::fromHex skips characters that are not hex digits, so text with spaces between the
// bytes works too.
Bytes Hex(const char* text)
{
    const QByteArray raw = QByteArray::fromHex(text);
    return Bytes(raw.begin(), raw.end());
}

// ReplyText puts a space in front of each byte, and trimmed() drops the one at the start so that
// the text matches the table.
QString HexOf(const Bytes& bytes) { return QString::fromStdString(modbus::ReplyText(bytes)).trimmed(); }

} // namespace

// Makes the enum usable as a test column. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(State)

class TestMbap : public QObject {
    Q_OBJECT

private slots:
    void header_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("transaction");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("unit");
        // The length 6 covers the unit id and five more bytes, though the header alone is enough
        // to parse. Seven bytes are the least: the last row stops before the unit id and is
        // refused.
        QTest::newRow("read request") << QByteArray("1234 0000 0006 FA") << true << 0x1234 << 6 << 250;
        QTest::newRow("shortest: unit and function") << QByteArray("0001 0000 0002 01") << true << 1 << 2 << 1;
        QTest::newRow("longest PDU") << QByteArray("0001 0000 00FE 01") << true << 1 << 254 << 1;
        // Lengths from 2 to 254 are valid: one unit byte plus a PDU of 1 to 253 bytes. 1 and 255
        // lie just outside.
        QTest::newRow("no room for a function") << QByteArray("0001 0000 0001 01") << false << 0 << 0 << 0;
        QTest::newRow("longer than any frame") << QByteArray("0001 0000 00FF 01") << false << 0 << 0 << 0;
        // 0x0106 would pass as 6 if only the low byte were read. The protocol row with 0x0100 does
        // the same for the protocol id, which must be 0 in both bytes.
        QTest::newRow("length's high byte") << QByteArray("0001 0000 0106 01") << false << 0 << 0 << 0;
        QTest::newRow("another protocol") << QByteArray("0001 0001 0006 01") << false << 0 << 0 << 0;
        QTest::newRow("protocol's high byte") << QByteArray("0001 0100 0006 01") << false << 0 << 0 << 0;
        QTest::newRow("six bytes") << QByteArray("0001 0000 0006") << false << 0 << 0 << 0;
    }

    void header()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const Bytes frame = Hex(bytes.replace(' ', "").constData());
        const std::optional<modbus::MbapHeader> header = modbus::ParseMbapHeader(frame);
        QCOMPARE(header.has_value(), valid);
        // A refused header has no fields to compare, so the zeros in those rows are only fillers.
        if (!valid)
            return;
        // QTEST needs the value to have the column's exact type, hence the casts to int.
        QTEST(int(header->transaction), "transaction");
        QTEST(int(header->length), "length");
        QTEST(int(header->unit), "unit");
        QCOMPARE(modbus::MbapFrameLength(*header), std::size_t(6 + header->length));
    }

    // The station becomes the unit id and the CRC goes; back again, the CRC is made anew.
    void rtuAndMbapFrames_data()
    {
        QTest::addColumn<QString>("rtu");
        QTest::addColumn<int>("transaction");
        QTest::addColumn<QString>("mbap");
        // The 8 RTU bytes lose their 2 CRC bytes, and the 6 left over become the length field: 6
        // header bytes and 6 more make 12.
        QTest::newRow("measurement query") << "01 03 00 00 00 01 84 0A" << 1 << "00 01 00 00 00 06 01 03 00 00 00 01";
        QTest::newRow("address read at 250") << "FA 25 02 00 00 01 99 FE" << 0xBEEF
                                             << "BE EF 00 00 00 06 FA 25 02 00 00 01";
        // The top transaction number shows that all 16 bits are kept. Five RTU bytes less the CRC
        // give length 3.
        QTest::newRow("exception reply") << "01 83 02 C0 F1" << 0xFFFF << "FF FF 00 00 00 03 01 83 02";
    }

    void rtuAndMbapFrames()
    {
        QFETCH(QString, rtu);
        QFETCH(int, transaction);
        QFETCH(QString, mbap);
        const Bytes rtuBytes = Hex(rtu.toLatin1().constData());
        const Bytes frame = modbus::MbapFromRtu(rtuBytes, std::uint16_t(transaction));
        QCOMPARE(HexOf(frame), mbap);
        QCOMPARE(HexOf(modbus::RtuFromMbap(frame)), rtu);
    }

    // The reply to transaction 2 among what the gateway sent.
    void findReply_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("skipped");
        // Both replies are 11 bytes long, 6 plus a length of 5, so a reply behind the older one
        // spans bytes 11 to 22.
        const QByteArray ours = "0002 0000 0005 01 03 02 1234";
        const QByteArray older = "0001 0000 0005 01 03 02 5678";
        QTest::newRow("nothing yet") << QByteArray() << State::Incomplete << 0 << 0 << 0;
        QTest::newRow("part of a header") << QByteArray("0002 00") << State::Incomplete << 0 << 0 << 0;
        QTest::newRow("part of the reply") << QByteArray("0002 0000 0005 01 03") << State::Incomplete << 0 << 0 << 0;
        QTest::newRow("the reply") << ours << State::Whole << 0 << 11 << 0;
        QTest::newRow("bytes after the reply") << ours + "FFFF" << State::Whole << 0 << 11 << 0;
        QTest::newRow("an older reply, then ours") << older + ours << State::Whole << 11 << 22 << 1;
        QTest::newRow("an older reply alone") << older << State::Incomplete << 11 << 0 << 1;
        // Twenty characters are 8 bytes, an older reply cut short. The scan moves begin past all
        // 8, but counts a reply as skipped only once it is complete.
        QTest::newRow("part of an older reply") << older.left(20) << State::Incomplete << 8 << 0 << 0;
        QTest::newRow("an older reply, then part of ours") << older + "0002 00" << State::Incomplete << 11 << 0 << 1;
        // Read as a header, bytes 2 and 3 give the protocol id 0x0212, which is not 0, so waiting
        // for more bytes would be pointless.
        QTest::newRow("not Modbus TCP") << QByteArray("01 03 02 1234 B533") << State::NotMbap << 0 << 0 << 0;
        QTest::newRow("garbage after an older reply") << older + "DEAD BEEF 0000 00" << State::NotMbap << 11 << 0 << 1;
    }

    void findReply()
    {
        QFETCH(QByteArray, received);
        const Bytes bytes = Hex(received.replace(' ', "").constData());
        const modbus::MbapReplyScan scan = modbus::FindMbapReply(bytes, 2);
        QTEST(scan.state, "state");
        QTEST(int(scan.begin), "begin");
        // The end of a reply means something only when it is whole; the other rows carry a filler
        // 0.
        if (scan.state == State::Whole)
            QTEST(int(scan.end), "end");
        QTEST(int(scan.skipped), "skipped");
    }
};

QTEST_APPLESS_MAIN(TestMbap)
#include "test_mbap.moc"
