/*
 * Checks how the registers of a measurement reply become text in four display slots. The start
 * address gives an offset, a register's position plus that offset gives its slot, and the slot
 * decides where the decimal point goes; registers that land outside 0 to 3 have no slot. Replies
 * are written as hex text and decoded by bytesOf, and shown() turns the result into short strings
 * that the tables can hold. Many rows are cut short or malformed, because decoding has to cope
 * with them without reading past the end.
 */
#include "protocol/display_text.h"

#include <QTest>

#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const QByteArray& hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    return {raw.begin(), raw.end()};
}

// One line per register: "position:slot:text", or "position:-" without a slot.
QStringList shown(const std::vector<display::RegisterShown>& registers)
{
    QStringList lines;
    for (const display::RegisterShown& r : registers) {
        // The slot is optional and may be read only when present. A register without one still
        // gets its line, so the lists also prove that it was not dropped.
        lines << (r.slot ? QStringLiteral("%1:%2:%3").arg(r.position).arg(*r.slot).arg(QString::fromStdString(r.text))
                         : QStringLiteral("%1:-").arg(r.position));
    }
    return lines;
}

// A reply with byte count 2 × registers whose register k holds the value k + 1.
QByteArray replyWithRegisters(int registers)
{
    // The count is a single byte, so 127 registers (254 bytes) are the most that fit.
    QByteArray reply = QByteArray::fromHex("0103") + char(2 * registers);
    // Each value is padded to four hex digits, as a register is two bytes: k = 9 gives "a", then
    // "000a", then the bytes 00 0A.
    for (int k = 0; k < registers; ++k)
        reply += QByteArray::fromHex(QByteArray::number(k + 1, 16).rightJustified(4, '0'));
    // Back to hex text, the form of the other table rows. FFFF fills the place of the checksum,
    // which decoding does not check.
    return reply.toHex() + "FFFF";
}

} // namespace

class TestDisplayText : public QObject {
    Q_OBJECT

private slots:
    void slotText_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // Slot 0 shows the whole number, slots 1 and 3 hundredths, slot 2 ten-thousandths: 5
        // becomes "5", "0.05" or "0.0005". Small values test the zeros after the point, 65535 that
        // the value is taken as unsigned.
        const struct {
            int slot, value;
            const char* text;
        } cases[] = {
            {0, 12345, "12345"}, {0, 0, "0"},       {0, 65535, "65535"},
            {1, 12345, "123.45"}, {1, 0, "0.00"},   {1, 5, "0.05"},     {1, 10, "0.10"}, {1, 65535, "655.35"},
            {3, 12345, "123.45"}, {3, 300, "3.00"},
            {2, 12345, "1.2345"}, {2, 0, "0.0000"}, {2, 5, "0.0005"},   {2, 100, "0.0100"}, {2, 65535, "6.5535"},
        };
        for (const auto& c : cases)
            QTest::addRow("slot %d, %d", c.slot, c.value) << c.slot << c.value << QString::fromLatin1(c.text);
    }

    void slotText()
    {
        QFETCH(int, slot);
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(display::SlotText(slot, static_cast<std::uint16_t>(value))), text);
    }

    void slotOffset_data()
    {
        QTest::addColumn<QByteArray>("startId");
        QTest::addColumn<int>("offset");
        // From address 1 upwards each step adds two slots, so 3 gives 4. Fractions are rounded
        // down: 2.9 counts as 2, and -0.5 as -1, which gives -4. Text that is no number gives 0.
        const std::pair<const char*, int> cases[] = {
            {"0", 0}, {"1", 0}, {"2", 2}, {"3", 4}, {"2.9", 2}, {"0.5", 0}, {"-1", -4}, {"-0.5", -4},
            {"abc", 0}, {"", 0},
        };
        for (auto [startId, offset] : cases)
            QTest::newRow(startId) << QByteArray(startId) << offset;
    }

    void slotOffset()
    {
        QFETCH(QByteArray, startId);
        QFETCH(int, offset);
        QCOMPARE(display::SlotOffset(startId.toStdString()), offset);
    }

    void hugeStartAddressReachesNoSlot()
    {
        const std::vector<std::uint8_t> reply = bytesOf(replyWithRegisters(127)); // the most a byte count allows
        // 1e300 is far beyond the range of int, so it tests that the offset stays bounded. 1001
        // and -999 are ordinary numbers that must still lie too far out for any of the positions 0
        // to 126 to reach a slot.
        for (const char* startId : {"1e300", "-1e300", "1001", "-999"}) {
            const auto registers = display::MeasurementRegisters(reply, display::SlotOffset(startId));
            QCOMPARE(registers.size(), std::size_t{127});
            for (const display::RegisterShown& r : registers)
                QVERIFY2(!r.slot, startId);
        }
    }

    void measurementRegisters_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("registers");
        // 01 03 is followed by the byte count 02 and the register 0064, which is 100.
        QTest::newRow("one register") << QByteArray("0103020064B9AF") << 0 << QStringList{"0:0:100"};
        QTest::newRow("unsigned") << QByteArray("010302FFFFB9F4") << 0 << QStringList{"0:0:65535"};
        QTest::newRow("two registers") << QByteArray("0103040064012CBBA1") << 0 << QStringList{"0:0:100", "1:1:3.00"};
        // The offset moves the register at position 0 to slot 2, so the same 100 now reads
        // "0.0100".
        QTest::newRow("offset 2") << QByteArray("0103040064012CBBA1") << 2 << QStringList{"0:2:0.0100", "1:3:3.00"};
        QTest::newRow("offset 4") << QByteArray("0103040064012CBBA1") << 4 << QStringList{"0:-", "1:-"};
        QTest::newRow("count 0") << QByteArray("010300B9AF") << 0 << QStringList{};
        QTest::newRow("count 1") << QByteArray("01030164B9AF") << 0 << QStringList{};
        // Three data bytes hold one whole register; the odd FF is left out.
        QTest::newRow("odd count") << QByteArray("0103030064FFB9AF") << 0 << QStringList{"0:0:100"};
        // The count promises four bytes but three are there, so only the complete register 0064 is
        // shown.
        QTest::newRow("shorter than its count") << QByteArray("010304006401") << 0 << QStringList{"0:0:100"};
        QTest::newRow("count only") << QByteArray("010302") << 0 << QStringList{};
        QTest::newRow("two bytes") << QByteArray("0103") << 0 << QStringList{};
        QTest::newRow("nothing") << QByteArray() << 0 << QStringList{};
        // No special case for exceptions: the code 02 is taken as the byte count and the checksum
        // C0F1 as a register, 49393.
        QTest::newRow("exception reply") << QByteArray("018302C0F1") << 0 << QStringList{"0:0:49393"};
        QTest::newRow("count 14") << replyWithRegisters(7) << 0
                                  << QStringList{"0:0:1", "1:1:0.02", "2:2:0.0003", "3:3:0.04", "4:-", "5:-", "6:-"};
        // With a negative offset the first four positions fall below slot 0, and position 4, which
        // holds 5, becomes slot 0.
        QTest::newRow("offset -4") << replyWithRegisters(7) << -4
                                   << QStringList{"0:-", "1:-", "2:-", "3:-", "4:0:5", "5:1:0.06", "6:2:0.0007"};
    }

    void measurementRegisters()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, offset);
        QFETCH(QStringList, registers);
        QCOMPARE(shown(display::MeasurementRegisters(bytesOf(reply), offset)), registers);
    }

    void replyWord()
    {
        const std::vector<std::uint8_t> reply = bytesOf("0103023039");
        // The index counts bytes from the start of the reply, high byte first. A byte past the end
        // counts as 0, so index 4 gives 3900 and index 5 gives 0.
        QCOMPARE(display::ReplyWord(reply, 3), std::uint16_t{0x3039});
        QCOMPARE(display::ReplyWord(reply, 4), std::uint16_t{0x3900}); // low byte missing
        QCOMPARE(display::ReplyWord(reply, 5), std::uint16_t{0});
    }
};

QTEST_APPLESS_MAIN(TestDisplayText)
#include "test_display_text.moc"
