/*
 * Checks the Telnet layer as pure byte functions: streams go in as hex text and come out as data,
 * commands or answers. One mixed stream serves several decoding tests, whole, cut in two and byte
 * by byte, so its expected data and commands are shared constants. Decoder and Negotiator both
 * carry state from call to call. A test therefore makes a new one where it needs a clean start and
 * keeps the same one where the carrying over is what it checks. The com-port functions are checked
 * against exact frames, and one frame is also decoded again.
 */
#include "protocol/telnet.h"

#include <QByteArray>
#include <QTest>

#include <optional>
#include <vector>

using telnet::Command;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns hex text into bytes, two digits each. The char values of the QByteArray become unsigned on
// the way, so "FF" gives 255 and not -1.
Bytes Of(const char* hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    return Bytes(raw.begin(), raw.end());
}

// Data with every kind of sequence in it, and what it decodes to.
const Bytes kMixed = Of("01FFFF02" "FFFB2C" "03" "FFF1" "FFFA2C6500002580FFF0" "FFFA2C01FFFFFFF0" "04");
// The doubled FF after 01 counts as one data byte, and the commands between 02, 03 and 04 leave
// nothing behind in the data.
const Bytes kMixedData = Of("01FF020304");
// In the order of the stream. A command without an option has option 0, and the last payload is
// 01FF because FFFF is one byte inside a subnegotiation too.
const std::vector<Command> kMixedCommands{
    {telnet::kWill, telnet::kComPortOption, {}},
    {telnet::kNop, 0, {}},
    {telnet::kSb, telnet::kComPortOption, Of("6500002580")},
    {telnet::kSb, telnet::kComPortOption, Of("01FF")},
};

} // namespace

class TestTelnet : public QObject {
    Q_OBJECT

private slots:
    void escaping()
    {
        QCOMPARE(telnet::Escaped(Of("01FF02FFFF")), Of("01FFFF02FFFFFFFF"));
        QCOMPARE(telnet::Escaped(Of("0103")), Of("0103"));
    }

    void decoding_data()
    {
        QTest::addColumn<Bytes>("stream");
        QTest::addColumn<Bytes>("data");
        QTest::addColumn<std::vector<Command>>("commands");
        QTest::newRow("data only") << Of("0103000000018408") << Of("0103000000018408") << std::vector<Command>{};
        QTest::newRow("every sequence") << kMixed << kMixedData << kMixedCommands;
        // FFFD arrives before any FFF0. The payload collected so far, 6508, is still delivered,
        // FFFD00 is read as a command of its own, and 05 is data again.
        QTest::newRow("subnegotiation cut short by a negotiation")
            << Of("FFFA2C6508FFFD0005") << Of("05")
            << std::vector<Command>{{telnet::kSb, telnet::kComPortOption, Of("6508")},
                                    {telnet::kDo, telnet::kBinary, {}}};
        // After FFFA2C the first FFFF is one payload byte FF, the following FFF0 closes the
        // subnegotiation, and 06 is data. Pairing the FFs from the wrong end would lose the
        // closing.
        QTest::newRow("subnegotiation cut short by a doubled IAC in it, then data")
            << Of("FFFA2CFFFFFFF006") << Of("06")
            << std::vector<Command>{{telnet::kSb, telnet::kComPortOption, Of("FF")}};
        QTest::newRow("SE outside a subnegotiation is a plain command")
            << Of("FFF007") << Of("07") << std::vector<Command>{{telnet::kSe, 0, {}}};
    }

    void decoding()
    {
        QFETCH(Bytes, stream);
        QFETCH(Bytes, data);
        QFETCH(std::vector<Command>, commands);
        telnet::Decoder decoder;
        const telnet::Decoded decoded = decoder.decode(stream);
        QCOMPARE(decoded.data, data);
        QVERIFY(decoded.commands == commands);
    }

    // A sequence split between reads decodes as it does whole, wherever the cut.
    void splitAnywhere()
    {
        // Both ends are included, so the 29 bytes give 30 cuts, and at the first and last one call
        // gets an empty span. The decoder is new for each cut but shared by its two halves, since
        // what it remembers between them is under test.
        for (std::size_t cut = 0; cut <= kMixed.size(); ++cut) {
            telnet::Decoder decoder;
            telnet::Decoded first = decoder.decode(std::span(kMixed).first(cut));
            const telnet::Decoded second = decoder.decode(std::span(kMixed).subspan(cut));
            first.data.insert(first.data.end(), second.data.begin(), second.data.end());
            first.commands.insert(first.commands.end(), second.commands.begin(), second.commands.end());
            // The message gives the cut, which tells the failing sequence: 5, for example, falls
            // between FF and FB of FFFB2C.
            QVERIFY2(first.data == kMixedData && first.commands == kMixedCommands, qPrintable(QString::number(cut)));
        }
        // The hardest split: a sequence such as FFFB2C is spread over three calls, and the first
        // two must yield neither data nor a command.
        telnet::Decoder byteByByte;
        Bytes data;
        std::vector<Command> commands;
        for (const std::uint8_t b : kMixed) {
            const telnet::Decoded decoded = byteByByte.decode(std::span(&b, 1));
            data.insert(data.end(), decoded.data.begin(), decoded.data.end());
            commands.insert(commands.end(), decoded.commands.begin(), decoded.commands.end());
        }
        QCOMPARE(data, kMixedData);
        QVERIFY(commands == kMixedCommands);
    }

    // The answers after the client's opening, in the order they are given to one negotiator.
    void negotiation()
    {
        // One negotiator for the whole table: an answer depends on what was agreed before, so the
        // steps can't be reordered or run alone.
        telnet::Negotiator negotiator;
        QCOMPARE(negotiator.opening(), Of("FFFB2C" "FFFB00" "FFFD00" "FFFD03"));
        // WONT binary comes three times with different answers: none while it only refuses the
        // opening's request, FFFE00 once WILL has switched the option on, and none again when it
        // is already off. Answering a repetition could set two ends confirming each other without
        // end.
        const struct {
            std::uint8_t code, option;
            const char* answer;
        } steps[] = {
            {telnet::kDo, telnet::kComPortOption, ""},  // the offer taken: no answer to a confirmation
            {telnet::kDo, telnet::kComPortOption, ""},  // said again: still none
            {telnet::kWill, telnet::kSuppressGoAhead, ""},
            {telnet::kWill, telnet::kEcho, "FFFE01"},   // an echo refused
            {telnet::kDo, 24, "FFFC18"},                // terminal type: not offered
            {telnet::kWill, 24, "FFFE18"},
            {telnet::kDo, telnet::kSuppressGoAhead, "FFFB03"},
            {telnet::kDont, telnet::kBinary, ""},       // the offer refused: nothing to confirm
            {telnet::kWont, telnet::kBinary, ""},
            {telnet::kWill, telnet::kBinary, "FFFD00"}, // offered later by the server: accepted
            {telnet::kWont, telnet::kBinary, "FFFE00"}, // and withdrawn: confirmed
            {telnet::kWont, telnet::kBinary, ""},
        };
        for (const auto& step : steps)
            QCOMPARE(negotiator.answer(Command{step.code, step.option, {}}), Of(step.answer));
        // The agreement made by the first step has outlasted the steps about other options. Only a
        // DONT for this option ends it, and that is confirmed with WONT.
        QVERIFY(negotiator.comPortAccepted());
        QCOMPARE(negotiator.answer(Command{telnet::kDont, telnet::kComPortOption, {}}), Of("FFFC2C"));
        QVERIFY(!negotiator.comPortAccepted());
    }

    void comPortCommands()
    {
        using namespace telnet::comport;
        // The rate travels as four bytes, high byte first: 9600 is 0x2580, hence 00002580 after
        // the command byte 01.
        QCOMPARE(SetBaudrate(9600), Of("FFFA2C0100002580FFF0"));
        // Both FF bytes inside the rate are doubled, while the FF of the closing FFF0 is not. The
        // far side would otherwise take a rate byte for the start of a command.
        QCOMPARE(SetBaudrate(0x00FFFF00), Of("FFFA2C0100FFFFFFFF00FFF0"));
        QCOMPARE(SetDatasize(8), Of("FFFA2C0208FFF0"));
        QCOMPARE(SetParity(Parity::None), Of("FFFA2C0301FFF0"));
        QCOMPARE(SetStopsize(StopBits::One), Of("FFFA2C0401FFF0"));

        // What the client sends decodes to the subnegotiation it stands for.
        telnet::Decoder decoder;
        const telnet::Decoded decoded = decoder.decode(SetBaudrate(0x00FFFF00));
        QVERIFY(decoded.data.empty());
        // The parentheses around the vector keep the commas in its braces from splitting the
        // macro's argument.
        QVERIFY(decoded.commands == (std::vector<Command>{{telnet::kSb, telnet::kComPortOption, Of("0100FFFF00")}}));
    }

    void serverAnswers_data()
    {
        QTest::addColumn<Command>("command");
        // The code of the client's command that the answer belongs to. Server codes lie 100
        // higher: 0x65 is 101 and gives 1. In rows without an answer it is 0 and isn't compared.
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("value"); // -1: no answer
        const auto comPort = [](const char* hex) { return Command{telnet::kSb, telnet::kComPortOption, Of(hex)}; };
        // 0x00004B00 is 19200.
        QTest::newRow("baud rate") << comPort("6500004B00") << 1 << 19200;
        QTest::newRow("data size") << comPort("6608") << 2 << 8;
        QTest::newRow("parity") << comPort("6701") << 3 << 1;
        QTest::newRow("stop size") << comPort("6801") << 4 << 1;
        // A payload of the wrong length is no answer at all, rather than a value made from the
        // bytes that did come.
        QTest::newRow("baud rate, three bytes") << comPort("6500004B") << 0 << -1;
        QTest::newRow("data size, two bytes") << comPort("660800") << 0 << -1;
        QTest::newRow("a client's command") << comPort("0100004B00") << 0 << -1;
        QTest::newRow("signature") << comPort("64") << 0 << -1;
        QTest::newRow("empty") << comPort("") << 0 << -1;
        // The payload is the valid one of the data size row, so the option alone must make the
        // difference.
        QTest::newRow("another option") << Command{telnet::kSb, 24, Of("6608")} << 0 << -1;
    }

    void serverAnswers()
    {
        QFETCH(Command, command);
        QFETCH(int, client);
        QFETCH(int, value);
        const std::optional<telnet::comport::Answer> answer = telnet::comport::ServerAnswer(command);
        QCOMPARE(answer.has_value(), value >= 0);
        if (answer) {
            QCOMPARE(int(answer->command), client);
            // Both sides are widened to 64 bits, so the comparison mixes neither widths nor
            // signedness.
            QCOMPARE(qint64(answer->value), qint64(value));
        }
    }
};

QTEST_APPLESS_MAIN(TestTelnet)
#include "test_telnet.moc"
