/*
 * Pins the Modbus RTU wire format byte by byte: the CRC-16, the eight-byte requests that end in
 * it, and the hex text made from commands and replies. Qt Test runs the private slots in order,
 * and a slot with a _data twin runs once for each row the twin adds. The CRC is checked against
 * known numbers first, then the request builders against frames that are either spelled out in
 * full or finished by Completed. Those frames are compared through CommandText, so that test also
 * leans on the text format checked in the last slot.
 */
#include "protocol/crc16.h"
#include "protocol/hex_text.h"
#include "protocol/requests.h"

#include <QTest>

#include <string_view>

namespace {

// Fills a frame from byte 0 on and leaves the rest zero, so six values give a payload whose two
// CRC bytes are still blank. The list may hold at most eight values, the size of a frame.
modbus::Frame frameOf(std::initializer_list<int> first6)
{
    modbus::Frame frame{};
    int i = 0;
    for (int b : first6)
        frame[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(b);
    return frame;
}

} // namespace

class TestFrames : public QObject {
    Q_OBJECT

private slots:
    void catalogueCheckValue()
    {
        constexpr std::string_view digits = "123456789";
        // The size is 9 and leaves out the terminating zero, which would change the CRC.
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size());
        QCOMPARE(modbus::Crc16Register(bytes), std::uint16_t{0x4B37});
    }

    void completedFrames_data()
    {
        QTest::addColumn<modbus::Frame>("payload");
        QTest::addColumn<int>("byte6");
        QTest::addColumn<int>("byte7");
        QTest::newRow("default query") << frameOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}) << 0x84 << 0x0A;
        QTest::newRow("station 2") << frameOf({0x02, 0x03, 0x00, 0x00, 0x00, 0x01}) << 0x84 << 0x39;
        QTest::newRow("length 2") << frameOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}) << 0xC4 << 0x0B;
        QTest::newRow("parameter read") << frameOf({0x01, 0x03, 0x00, 0x01, 0x00, 0x01}) << 0xD5 << 0xCA;
        QTest::newRow("parameter write") << frameOf({0x01, 0x06, 0x0A, 0x01, 0x00, 0x64}) << 0xDA << 0x39;
        QTest::newRow("address change, low CRC byte") << frameOf({0x01, 0x06, 0x0B, 0x00, 0x00, 0x02}) << 0x0A << 0x2F;
        QTest::newRow("address read") << frameOf({0xFA, 0x25, 0x02, 0x00, 0x00, 0x01}) << 0x99 << 0xFE;
    }

    void completedFrames()
    {
        QFETCH(modbus::Frame, payload);
        QFETCH(int, byte6);
        QFETCH(int, byte7);
        // Only bytes 0 to 5 go into the sum; bytes 6 and 7 are where the CRC belongs and are still
        // zero here.
        const modbus::Checksum sum = modbus::Crc16(payload, modbus::kLastPayloadIndex);
        QCOMPARE(int(sum.HiByte), byte6); // the low-order CRC byte goes first
        QCOMPARE(int(sum.LoByte), byte7);
    }

    // Each request kind built from numbers, as it goes on the line.
    void requestKinds_data()
    {
        QTest::addColumn<modbus::Frame>("built");
        QTest::addColumn<modbus::Frame>("onTheLine");
        QTest::newRow("measurement query") << modbus::ReadRequest(1, 3, 0, 1)
                                           << modbus::Frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
        // All six payload bytes differ, so swapped bytes or swapped fields would show: 0x1234 goes
        // out as 12 34, high byte first.
        QTest::newRow("read, 16-bit fields") << modbus::ReadRequest(9, 4, 0x1234, 0x0102)
                                             << modbus::Completed({0x09, 0x04, 0x12, 0x34, 0x01, 0x02});
        QTest::newRow("parameter read") << modbus::ReadRequest(1, 3, 1, 1)
                                        << modbus::Frame{0x01, 0x03, 0x00, 0x01, 0x00, 0x01, 0xD5, 0xCA};
        // Rows map to registers from 0x0A01 on, so row 0 is sent as 0A 01 and row 4 as 0A 05. The
        // value 100 becomes 00 64.
        QTest::newRow("parameter write, row 0") << modbus::ParameterWriteRequest(1, 0, 100)
                                                << modbus::Frame{0x01, 0x06, 0x0A, 0x01, 0x00, 0x64, 0xDA, 0x39};
        QTest::newRow("parameter write, row 4") << modbus::ParameterWriteRequest(2, 4, 0xFFFF)
                                                << modbus::Completed({0x02, 0x06, 0x0A, 0x05, 0xFF, 0xFF});
        QTest::newRow("address read") << modbus::AddressReadRequest()
                                      << modbus::Frame{0xFA, 0x25, 0x02, 0x00, 0x00, 0x01, 0x99, 0xFE};
        // The request still goes to the current station 1; the new address 2 is the value written
        // to register 0x0B00.
        QTest::newRow("address change") << modbus::AddressChangeRequest(1, 2)
                                        << modbus::Frame{0x01, 0x06, 0x0B, 0x00, 0x00, 0x02, 0x0A, 0x2F};
    }

    void requestKinds()
    {
        QFETCH(modbus::Frame, built);
        QFETCH(modbus::Frame, onTheLine);
        QCOMPARE(modbus::CommandText(built), modbus::CommandText(onTheLine));
    }

    void formatHex_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // The values sit at the edges: 9 to 10 passes from digit to letter, 15 to 16 needs the
        // second digit, and 0 shows the padding.
        const std::pair<int, const char*> cases[] = {
            {0, "00"}, {9, "09"}, {10, "0A"}, {15, "0F"}, {16, "10"}, {171, "AB"}, {255, "FF"}};
        for (auto [value, text] : cases)
            QTest::newRow(text) << value << QString::fromLatin1(text);
    }

    void formatHex()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(modbus::FormatHex(static_cast<std::uint8_t>(value))), text);
    }

    void commandAndReplyText()
    {
        const modbus::Frame frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
        const std::string command = modbus::CommandText(frame);
        // A command has a space after each byte, the last one included, so 8 bytes give 24
        // characters.
        QCOMPARE(command, std::string("01 03 00 00 00 01 84 0A "));
        QCOMPARE(command.size(), std::size_t{24});

        const std::uint8_t reply[] = {0x01, 0x03, 0x02, 0x00, 0x64, 0xB9, 0xAF};
        const std::string text = modbus::ReplyText(reply);
        // A reply has the space before each byte instead, so 7 bytes give 21 characters, and no
        // bytes give an empty text.
        QCOMPARE(text, std::string(" 01 03 02 00 64 B9 AF"));
        QCOMPARE(text.size(), std::size_t{21});
        QCOMPARE(modbus::ReplyText({}), std::string());
    }
};

QTEST_APPLESS_MAIN(TestFrames)
#include "test_frames.moc"
