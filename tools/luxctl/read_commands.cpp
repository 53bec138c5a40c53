// read and raw: one request, its reply printed.
#include "luxctl/checked_reply.h"
#include "luxctl/commands.h"
#include "luxctl/invocation.h"

#include "protocol/reply_check.h"
#include "protocol/requests.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

constexpr int kMaxRegisters = 125; // what one Modbus read may ask for

// The bytes of the hex arguments: pairs of digits, blanks anywhere.
std::vector<std::uint8_t> HexArguments(const QStringList& arguments)
{
    // Arguments are joined with nothing between them, so a pair may be split across two: "0" "1"
    // "03" reads as 0103.
    const QString digits = arguments.join(QString()).remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    // Checked before decoding because QByteArray::fromHex skips characters that are not hex digits
    // instead of reporting them. The pattern also refuses an empty request and an odd number of
    // digits.
    if (!hex.match(digits).hasMatch())
        throw Failure{kBadUsage, QStringLiteral("raw takes the request as pairs of hex digits, such as 01 03 00 00 00 01.")};
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    return {bytes.begin(), bytes.end()};
}

} // namespace

int RunRead(const Invocation& invocation)
{
    const int start = invocation.number(QStringLiteral("start"), 0, 0, 0xFFFF);
    const int count = invocation.number(QStringLiteral("count"), 1, 1, kMaxRegisters);
    const int function = invocation.number(QStringLiteral("function"), 3, 3, 4);
    if (!invocation.arguments.isEmpty())
        throw Failure{kBadUsage, QStringLiteral("read takes no arguments; see 'luxctl read --help'.")};
    const std::unique_ptr<Line> line = invocation.openLine();
    const modbus::Frame request =
        modbus::ReadRequest(invocation.station, std::uint8_t(function), std::uint16_t(start), std::uint16_t(count));
    const std::vector<std::uint16_t> registers = modbus::ReplyRegisters(CheckedReply(*line, request, invocation.timeout));

    RecordOutput output(invocation.format, {QStringLiteral("station"), QStringLiteral("register"), QStringLiteral("value")});
    for (int k = 0; k < int(registers.size()); ++k) {
        // The reply carries values only, in register order, so the number is counted from the
        // start: start 10 with count 3 gives 10, 11 and 12.
        const int reg = start + k;
        // Register 0 is the one poll reads as lux. Only the text differs for it; the record has
        // the same three fields for every register.
        const QString text = reg == 0 ? QStringLiteral("%1 lux").arg(registers[k])
                                      : QStringLiteral("register %1: %2").arg(reg).arg(registers[k]);
        output.write({{"station", invocation.station}, {"register", reg}, {"value", registers[k]}}, text);
    }
    return kSuccess;
}

int RunRaw(const Invocation& invocation)
{
    std::vector<std::uint8_t> request = HexArguments(invocation.arguments);
    // Six bytes are a request without its CRC, which is completed here: 01 03 00 00 00 01 goes out
    // as eight bytes. Eight bytes go out as typed, with no check here of their CRC.
    if (request.size() == 6) {
        modbus::Frame frame{};
        std::copy(request.begin(), request.end(), frame.begin());
        frame = modbus::Completed(frame);
        request.assign(frame.begin(), frame.end());
    } else if (request.size() != 8) {
        throw Failure{kBadUsage, QStringLiteral("raw takes six bytes (the CRC is appended) or eight, not %1.")
                                     .arg(request.size())};
    }
    const std::unique_ptr<Line> line = invocation.openLine();
    // The outcome is judged only after printing, so a bad or partial reply is still shown.
    const Outcome outcome = Ask(*line, request, invocation.timeout);
    const std::vector<std::uint8_t>& reply = outcome.reply.bytes;
    const std::vector<std::uint8_t> late = line->takeLateBytes();

    QString meaning = outcome.timedOut() ? QStringLiteral("not whole in time")
                                         : QString::fromStdString(modbus::VerdictText(outcome.verdict));
    QJsonArray values;
    // request[1] is the function code. Values are decoded only from a good reply to one of the two
    // register reads; otherwise the registers array stays empty.
    if (outcome.good() && (request[1] == modbus::kReadHoldingRegisters || request[1] == modbus::kReadInputRegisters))
        for (std::uint16_t value : modbus::ReplyRegisters(reply)) {
            values.append(value);
            // The values also follow the verdict's wording, so they appear in both the text and
            // the record's verdict field.
            meaning += u' ' + QString::number(value);
        }
    RecordOutput output(invocation.format, {QStringLiteral("request"), QStringLiteral("reply"), QStringLiteral("verdict")});
    QJsonObject record{{"request", HexText(request)}, {"reply", HexText(reply)}, {"verdict", meaning}, {"registers", values}};
    QString text = QStringLiteral("> %1\n< %2\n%3").arg(HexText(request), HexText(reply), meaning);
    if (!late.empty()) { // bytes behind the reply: in the record, and a bad reply
        record.insert(QStringLiteral("late"), HexText(late));
        text += QStringLiteral("\n< %1 (after the reply)").arg(HexText(late));
    }
    output.write(record, text);
    // A reply that is not good decides the failure, even when late bytes came too; late bytes
    // alone still fail a good reply.
    if (!outcome.good())
        throw OutcomeFailure(request, outcome, invocation.timeout);
    if (!late.empty())
        throw LateBytesFailure(request, late);
    return kSuccess;
}
