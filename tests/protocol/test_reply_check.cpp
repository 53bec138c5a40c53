/*
 * Checks how a reply is judged against its request and how the code decides that a reply has fully
 * arrived. CheckReply names the fault in a finished reply, while MayBeWholeReply,
 * StreamReplyLength and EndsAtItsLength answer the earlier question of where a reply ends, each in
 * its own way. The requests are shared constants made by the real builders, and the replies are
 * written as hex, with Sealed adding a correct CRC so that a row can fail for some other reason.
 * Of takes the bytes as they stand, for replies that are cut short or garbled.
 */
#include "protocol/crc16.h"
#include "protocol/reply_check.h"
#include "protocol/requests.h"

#include <QByteArray>
#include <QTest>

#include <vector>

using modbus::ReplyFault;

// Lets the enum serve as a test column; the macro has to stand at global scope.
Q_DECLARE_METATYPE(ReplyFault)

namespace {

using Bytes = std::vector<std::uint8_t>;

// Adds no CRC, so a row built with it holds exactly the bytes shown.
Bytes Of(const char* hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    return Bytes(raw.begin(), raw.end());
}

// The bytes with their CRC appended, low byte first.
Bytes Sealed(const char* hex)
{
    // The sum is taken before anything is appended, so it covers only the given bytes. Five bytes
    // in give seven out.
    Bytes bytes = Of(hex);
    const std::uint16_t sum = modbus::Crc16Register(bytes);
    bytes.push_back(std::uint8_t(sum & 0xFF));
    bytes.push_back(std::uint8_t(sum >> 8));
    return bytes;
}

Bytes FrameBytes(const modbus::Frame& frame) { return Bytes(frame.begin(), frame.end()); }

const Bytes kQuery = FrameBytes(modbus::ReadRequest(1, 3, 0, 1));
const Bytes kTwoRegisters = FrameBytes(modbus::ReadRequest(1, 4, 0, 2));
// Register 0x0A03 and the value 700, or 0x02BC: the bytes 01 06 0A 03 02 BC followed by the CRC.
// The rows with cut or altered echoes are variations of these.
const Bytes kWrite = FrameBytes(modbus::ParameterWriteRequest(1, 2, 700));
const Bytes kAddressRead = FrameBytes(modbus::AddressReadRequest());
const Bytes kAddressChange = FrameBytes(modbus::AddressChangeRequest(1, 2));

} // namespace

class TestReplyCheck : public QObject {
    Q_OBJECT

private slots:
    void verdicts_data()
    {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("reply");
        QTest::addColumn<ReplyFault>("fault");
        QTest::addColumn<int>("exceptionCode");

        // A good read reply holds the station, the function, a byte count of twice the registers
        // asked for, the data and the CRC: 5 + 2 = 7 bytes for one register.
        QTest::newRow("a read, good") << kQuery << Sealed("01030210E1") << ReplyFault::None << 0;
        QTest::newRow("two input registers, good") << kTwoRegisters << Sealed("0104041234ABCD") << ReplyFault::None << 0;
        QTest::newRow("nothing") << kQuery << Bytes{} << ReplyFault::TooShort << 0;
        QTest::newRow("cut to four bytes") << kQuery << Of("01030210") << ReplyFault::TooShort << 0;
        QTest::newRow("last CRC byte altered") << kQuery << Of("01030210E1FC15") << ReplyFault::BadCrc << 0;
        // The CRC is correct in this row and the next ones, so the fault found is the one the row
        // is about and not BadCrc.
        QTest::newRow("another station") << kQuery << Sealed("02030210E1") << ReplyFault::WrongStation << 0;
        QTest::newRow("another function") << kQuery << Sealed("01040210E1") << ReplyFault::WrongFunction << 0;
        // The reply is sound in itself, but its count is 4 where one register needs 2.
        QTest::newRow("byte count for two registers") << kQuery << Sealed("0103041234ABCD") << ReplyFault::BadByteCount << 0;
        // The count of 2 matches the request, yet the reply has 8 bytes instead of 7.
        QTest::newRow("a byte beyond the count") << kQuery << Sealed("01030210E100") << ReplyFault::WrongLength << 0;
        // An exception repeats the function with the top bit set, 0x83 for 3, then gives one code
        // byte: 5 bytes with the CRC.
        QTest::newRow("exception 2") << kQuery << Sealed("018302") << ReplyFault::Exception << 2;
        QTest::newRow("exception to function 4") << kTwoRegisters << Sealed("018404") << ReplyFault::Exception << 4;
        // Six bytes are too many for an exception, so the code is not reported and stays 0.
        QTest::newRow("exception with a surplus byte") << kQuery << Sealed("01830200") << ReplyFault::WrongLength << 0;
        // The station is judged before the exception, so another station's refusal is not taken as
        // an answer to this request.
        QTest::newRow("exception from another station") << kQuery << Sealed("028302") << ReplyFault::WrongStation << 0;

        QTest::newRow("write echoed") << kWrite << kWrite << ReplyFault::None << 0;
        QTest::newRow("write answered with another value") << kWrite << Sealed("01060A0302BD") << ReplyFault::NotAnEcho << 0;
        // Without its CRC the echo still has six bytes, so it is not too short; its last two bytes
        // are read as a CRC and do not fit.
        QTest::newRow("write echo cut") << kWrite << Bytes(kWrite.begin(), kWrite.begin() + 6) << ReplyFault::BadCrc << 0;
        QTest::newRow("write refused") << kWrite << Sealed("018603") << ReplyFault::Exception << 3;

        QTest::newRow("address read, the sensor's reply") << kAddressRead << Sealed("FA2502070001") << ReplyFault::None << 0;
        // The address read accepts a reply of 8 bytes or of 6, but not of 5, though 5 is enough
        // for an exception elsewhere.
        QTest::newRow("address read, six bytes") << kAddressRead << Sealed("FA250207") << ReplyFault::None << 0;
        QTest::newRow("address read, five bytes") << kAddressRead << Sealed("FA2502") << ReplyFault::TooShort << 0;
        QTest::newRow("address read, from station 7") << kAddressRead << Sealed("072502070001") << ReplyFault::WrongStation << 0;
        QTest::newRow("address read, another function") << kAddressRead << Sealed("FA0302070001") << ReplyFault::WrongFunction << 0;
        QTest::newRow("address read, garbled") << kAddressRead << Of("FA25020700017F3E") << ReplyFault::BadCrc << 0;

        // After an address change the answer may come from the old station or the new one. The old
        // station 1 has to echo the request exactly.
        QTest::newRow("address change, echo from the old station") << kAddressChange << kAddressChange << ReplyFault::None << 0;
        // From the new station 2 the bytes need not be an echo: here the register is 0x0B02, not
        // 0x0B00. The length must still be right, as the short reply below shows.
        QTest::newRow("address change, reply from the new station") << kAddressChange << Sealed("02060B020002") << ReplyFault::None << 0;
        QTest::newRow("address change, from a third station") << kAddressChange << Sealed("03060B000002") << ReplyFault::WrongStation << 0;
        QTest::newRow("address change, old station, other bytes") << kAddressChange << Sealed("01060B000003") << ReplyFault::NotAnEcho << 0;
        QTest::newRow("address change, short reply from the new station") << kAddressChange << Sealed("02060B02") << ReplyFault::WrongLength << 0;

        // For a function the check does not know, the data cannot be judged, so the right station
        // and function with a good CRC are enough.
        QTest::newRow("unknown function, any data") << Bytes(Sealed("01110000")) << Sealed("0111030102") << ReplyFault::None << 0;
    }

    void verdicts()
    {
        QFETCH(Bytes, request);
        QFETCH(Bytes, reply);
        QFETCH(ReplyFault, fault);
        QFETCH(int, exceptionCode);
        const modbus::ReplyVerdict verdict = modbus::CheckReply(request, reply);
        QCOMPARE(verdict.fault, fault);
        QCOMPARE(int(verdict.exceptionCode), exceptionCode);
    }

    void exceptionNames()
    {
        QCOMPARE(modbus::ExceptionName(1), "illegal function");
        QCOMPARE(modbus::ExceptionName(4), "slave device failure");
        QCOMPARE(modbus::ExceptionName(0x0B), "gateway target failed to respond");
        // Codes without a name of their own, such as 7, share one fallback text, and VerdictText
        // puts the number beside the name.
        QCOMPARE(modbus::ExceptionName(7), "unknown exception");
        QCOMPARE(modbus::VerdictText({ReplyFault::Exception, 2}), "exception 2 (illegal data address)");
    }

    void registersOfAReply()
    {
        // Each register is read high byte first, so four data bytes give two registers.
        QCOMPARE(modbus::ReplyRegisters(Sealed("0104041234ABCD")), (std::vector<std::uint16_t>{0x1234, 0xABCD}));
        // A reply too short to hold any data gives an empty list rather than reading past its end.
        QVERIFY(modbus::ReplyRegisters(Of("0103")).empty());
    }

    void silenceAtEachBaud()
    {
        // The silence is 3.5 characters of 10 bits, so 35 bit times: 35 / 9600 s is 3,645,833 ns.
        // The fraction is cut, not rounded, since 35 / 19200 s is 1,822,916.67 ns.
        QCOMPARE(modbus::FrameSilence(9600), std::chrono::nanoseconds(3'645'833));
        QCOMPARE(modbus::FrameSilence(19200), std::chrono::nanoseconds(1'822'916));
    }

    // A silence ends the reply only once it can be whole.
    void wholeReplies_data()
    {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("received");
        QTest::addColumn<bool>("whole");
        QTest::newRow("read, all seven") << kQuery << Sealed("01030210E1") << true;
        QTest::newRow("read, six of seven") << kQuery << Of("01030210E1FC") << false;
        // Five bytes are enough here because the function byte has its top bit set; the next row
        // has five bytes without that bit and has to wait.
        QTest::newRow("read, an exception") << kQuery << Sealed("018302") << true;
        QTest::newRow("read, five bytes not an exception") << kQuery << Of("0103021000") << false;
        QTest::newRow("two registers, seven of nine") << kTwoRegisters << Sealed("01040412") << false;
        QTest::newRow("write, six of eight") << kWrite << Of("01060A0302BC") << false;
        // The shortest address reply counts as whole, although an 8-byte one is possible too.
        QTest::newRow("address read, six") << kAddressRead << Sealed("FA250207") << true;
        QTest::newRow("address read, five") << kAddressRead << Of("FA25020700") << false;
    }

    void wholeReplies()
    {
        QFETCH(Bytes, request);
        QFETCH(Bytes, received);
        QFETCH(bool, whole);
        QCOMPARE(modbus::MayBeWholeReply(request, received), whole);
    }

    // On a stream a reply is complete at the length its function gives, or at its first good CRC.
    void streamReplies_data()
    {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("received");
        QTest::addColumn<int>("length"); // -1: not complete
        // Takes the first part by value, so it can append to its own copy and leave the caller's
        // bytes alone.
        const auto with = [](Bytes bytes, const char* hex) {
            const Bytes more = Of(hex);
            bytes.insert(bytes.end(), more.begin(), more.end());
            return bytes;
        };
        QTest::newRow("read, nothing yet") << kQuery << Of("01") << -1;
        // The third byte is the count that fixes the length, so nothing can be said before it
        // arrives.
        QTest::newRow("read, no byte count yet") << kQuery << Of("0103") << -1;
        QTest::newRow("read, six of seven") << kQuery << Of("01030210E1FC") << -1;
        QTest::newRow("read, whole") << kQuery << Sealed("01030210E1") << 7;
        // The length covers the reply alone, so the caller can tell which bytes come after it.
        QTest::newRow("read, bytes after it") << kQuery << with(Sealed("01030210E1"), "0103") << 7;
        // The length comes from the byte count, so a bad CRC does not hold the reply back; finding
        // that fault is left to CheckReply.
        QTest::newRow("read, bad CRC") << kQuery << Of("01030210E1FC15") << 7;
        // The reply's own count of 4 gives 5 + 4 = 9, although the request asked for one register.
        // Trusting the request would cut the reply at 7.
        QTest::newRow("read, the reply's byte count, not the request's") << kQuery << Sealed("0103041234ABCD") << 9;
        QTest::newRow("read, an exception and more") << kQuery << with(Sealed("018302"), "FF") << 5;
        QTest::newRow("read, four bytes of an exception") << kQuery << Of("01830200") << -1;
        QTest::newRow("write, six of eight") << kWrite << Of("01060A0302BC") << -1;
        QTest::newRow("write, echoed") << kWrite << kWrite << 8;
        QTest::newRow("address read, five") << kAddressRead << Of("FA25020700") << -1;
        QTest::newRow("address read, six") << kAddressRead << Sealed("FA250207") << 6;
        // No fixed length applies, so the end is the first point, from six bytes on, where the CRC
        // fits. That is 8 here, and 6 in the next row even though more bytes follow.
        QTest::newRow("address read, eight") << kAddressRead << Sealed("FA2502070001") << 8;
        QTest::newRow("address read, six and more") << kAddressRead << with(Sealed("FA250207"), "0001") << 6;
        // The same eight bytes with a wrong CRC never reach an end, so the reply stays incomplete
        // instead of being handed over as bad.
        QTest::newRow("address read, garbled") << kAddressRead << Of("FA25020700017F3E") << -1;
        QTest::newRow("unknown function, at its CRC") << Sealed("012B0E01") << Sealed("012B0E0101") << 7;
        // The function byte 0x65 gives no length and no CRC fits along the way, so this never
        // completes.
        QTest::newRow("garbage") << kQuery << Of("68656C6C6F20776F726C640D0A") << -1;
    }

    void streamReplies()
    {
        QFETCH(Bytes, request);
        QFETCH(Bytes, received);
        QFETCH(int, length);
        const std::optional<std::size_t> complete = modbus::StreamReplyLength(request, received);
        // A real length is never negative, which leaves -1 free for a reply that is not complete.
        QCOMPARE(complete ? int(*complete) : -1, length);
    }

    // A serial line takes a reply at its length only when nothing is amiss with it.
    void repliesTakenAtTheirLength_data()
    {
        QTest::addColumn<Bytes>("received");
        QTest::addColumn<bool>("taken");
        // The extra byte is added after the CRC, so the first seven bytes are still a good reply
        // and only the length is off.
        Bytes beyond = Sealed("01030210E1");
        beyond.push_back(0x00);
        QTest::newRow("read, whole") << Sealed("01030210E1") << true;
        QTest::newRow("read, six of seven") << Of("01030210E1FC") << false;
        // StreamReplyLength gives 7 for these same bytes, but here the CRC must fit as well.
        QTest::newRow("read, bad CRC") << Of("01030210E1FC15") << false;
        QTest::newRow("read, a byte beyond") << beyond << false;
        QTest::newRow("read, an exception") << Sealed("018302") << true;
        QTest::newRow("write, echoed") << kWrite << true;
        // A good CRC is not enough without a length fixed by the function: a 6-byte address reply
        // could be the start of a longer one. The unknown function is turned down in the same way.
        QTest::newRow("address read, no fixed length") << Sealed("FA250207") << false;
        QTest::newRow("unknown function, at its CRC") << Sealed("012B0E0101") << false;
    }

    void repliesTakenAtTheirLength()
    {
        QFETCH(Bytes, received);
        QFETCH(bool, taken);
        // The request is not passed in, so the answer rests on the received bytes alone.
        QCOMPARE(modbus::EndsAtItsLength(received), taken);
    }
};

// Supplies main without an application object, which these tests do not need. The moc file is
// included after it because the Q_OBJECT class is declared in a source file, not a header.
QTEST_APPLESS_MAIN(TestReplyCheck)
#include "test_reply_check.moc"
