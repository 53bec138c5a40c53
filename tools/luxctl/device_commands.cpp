// param and addr: the calibration parameters and the bus address, as the
// window's panels "参数" and "设备地址修改操作" handle them.
#include "luxctl/checked_reply.h"
#include "luxctl/commands.h"
#include "luxctl/invocation.h"

#include "protocol/number_text.h"
#include "protocol/parameter_value.h"
#include "protocol/replies.h"
#include "protocol/reply_check.h"
#include "protocol/requests.h"

namespace {

// A parameter row is read at register 1 to 5 (row 1 to 5) with function 3.
std::uint16_t ReadRow(Line& line, const Invocation& invocation, int row)
{
    // The row is the register's number as it stands, whereas the param functions and the write
    // request count from 0 and take row - 1.
    const modbus::Frame request = modbus::ReadRequest(invocation.station, modbus::kReadHoldingRegisters, std::uint16_t(row), 1);
    return modbus::ParameterInReply(CheckedReply(line, request, invocation.timeout));
}

// Rows are 1-based throughout these commands and the table is 0-based. A row has to have passed
// Row() first, or the index leaves the table.
QString RowName(int row) { return QString::fromLatin1(param::kRows[row - 1].name); }
QString RowText(int row, std::uint16_t value) { return QString::fromStdString(param::ParameterText(row - 1, value)); }

// Refuses anything but a row of the table, which is what lets the other functions index with row -
// 1 unchecked.
int Row(const QString& text) { return NumberArgument(text, QStringLiteral("ROW"), 1, param::kRowCount); }

RecordOutput RowOutput(const Invocation& invocation)
{
    return RecordOutput(invocation.format, {QStringLiteral("station"), QStringLiteral("row"), QStringLiteral("name"),
                                            QStringLiteral("value")});
}

// A single row is treated as a range of one. ROW is checked before the line is opened, so a typing
// error is reported without touching the port. Each row is handed to the output as soon as it is
// read: if row 3 fails, rows 1 and 2 have been written already.
int ParamGet(const Invocation& invocation, const QString& which)
{
    const bool all = which == QLatin1String("all");
    const int first = all ? 1 : Row(which);
    const int last = all ? param::kRowCount : first;
    const std::unique_ptr<Line> line = invocation.openLine();
    RecordOutput output = RowOutput(invocation);
    for (int row = first; row <= last; ++row) {
        const QString value = RowText(row, ReadRow(*line, invocation, row));
        output.write({{"station", invocation.station}, {"row", row}, {"name", RowName(row)}, {"value", value}},
                     QStringLiteral("%1 %2: %3").arg(row).arg(RowName(row), value));
    }
    return kSuccess;
}

// The register values a row can take: its hint's range, and with --force
// any value the register holds, down to the negative ones.
QString RowRange(int row)
{
    // The limits go through RowText, so they appear in the row's own notation. For a row of whole
    // numbers the part in brackets reads -65535 to 65535, 0xFFFF being the largest value of a
    // register.
    const param::ParameterRow& range = param::kRows[row - 1];
    return QStringLiteral("%1 to %2 (with --force -%3 to %3)")
        .arg(RowText(row, range.hintLow), RowText(row, range.hintHigh), RowText(row, 0xFFFF));
}

// How the value typed went into the register, when not as it was typed:
// " (4000.5 rounded)", " (as the 16-bit two's complement of -5)".
QString StoredNote(int row, const QString& text, std::uint16_t value)
{
    const param::StoredAs stored = param::HowStored(row - 1, text.toStdString());
    QStringList notes;
    if (stored.rounded)
        notes << QStringLiteral("%1 rounded").arg(text);
    // Gets the size of the negative number back from the register: for -5 it holds 65531, and
    // 65536 - 65531 = 5, to which the text adds the minus sign.
    if (stored.twosComplement)
        notes << QStringLiteral("as the 16-bit two's complement of -%1").arg(RowText(row, std::uint16_t(0x10000 - value)));
    return notes.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(notes.join(QStringLiteral(", ")));
}

// Checks the value, writes it, reads the row back and reports both. The checks come before
// openLine, so a refused value sends nothing to the sensor.
int ParamSet(const Invocation& invocation, int row, const QString& text)
{
    // Empty when the text cannot be turned into a register value at all; --force does not help
    // there, as it is looked at only further down.
    const std::optional<std::uint16_t> value = param::WriteValue(row - 1, text.toStdString());
    if (!value)
        throw Failure{kBadUsage, QStringLiteral("row %1 (%2) takes a number from %3, not '%4'.")
                                     .arg(row)
                                     .arg(RowName(row), RowRange(row), text)};
    const param::ParameterRow& range = param::kRows[row - 1];
    // Judges the text as typed and not the register value, in which the sign is lost: -5 would
    // look like 65531.
    if (!param::WithinHint(row - 1, text.toStdString()) && !invocation.parser->isSet(QStringLiteral("force")))
        throw Failure{kBadUsage, QStringLiteral("%1 lies outside %2 to %3 for row %4 (%5); give --force to write it anyway.")
                                     .arg(text, RowText(row, range.hintLow), RowText(row, range.hintHigh))
                                     .arg(row)
                                     .arg(RowName(row))};
    const std::unique_ptr<Line> line = invocation.openLine();
    const modbus::Frame request = modbus::ParameterWriteRequest(invocation.station, row - 1, *value);
    // Called for its checks alone: it throws when the write gets no good reply. Whether the value
    // was kept is decided by the read that follows.
    CheckedReply(*line, request, invocation.timeout);
    const std::uint16_t readBack = ReadRow(*line, invocation, row);
    const bool stuck = readBack == *value;
    const QString wrote = RowText(row, *value);
    const QString read = RowText(row, readBack);
    RecordOutput output(invocation.format, {QStringLiteral("station"), QStringLiteral("row"), QStringLiteral("name"),
                                            QStringLiteral("written"), QStringLiteral("read_back"), QStringLiteral("stuck")});
    // Written before the failure below is thrown, so a value that did not stick still gives a full
    // record, with stuck false, besides the exit status.
    output.write({{"station", invocation.station},
                  {"row", row},
                  {"name", RowName(row)},
                  {"written", wrote},
                  {"read_back", read},
                  {"stuck", stuck}},
                 QStringLiteral("%1 %2: wrote %3%4, read back %5: it %6")
                     .arg(row)
                     .arg(RowName(row), wrote, StoredNote(row, text, *value), read,
                          stuck ? QStringLiteral("stuck") : QStringLiteral("did not stick")));
    if (!stuck)
        throw Failure{kBadReply, QStringLiteral("the sensor did not keep %1 in row %2; it may refuse the value, or the "
                                                "write may need the sensor restarted.")
                                     .arg(wrote)
                                     .arg(row)};
    return kSuccess;
}

// The address read names no station, so --station plays no part here.
int AddrGet(const Invocation& invocation)
{
    const std::unique_ptr<Line> line = invocation.openLine();
    const std::vector<std::uint8_t> reply = CheckedReply(*line, modbus::AddressReadRequest(), invocation.timeout);
    // Dereferenced directly, so it needs a reply that CheckedReply has already passed.
    const int station = *modbus::AddressInReply(reply);
    // The rate is the one the line reports, not the one asked for. It is a field of the record,
    // while the text sentence leaves it out.
    RecordOutput(invocation.format, {QStringLiteral("station"), QStringLiteral("baud")})
        .write({{"station", station}, {"baud", line->baud()}}, QStringLiteral("station %1").arg(station));
    return kSuccess;
}

// Checks NEW before opening the line, sends the change to the old address, then asks at the new
// one.
int AddrSet(const Invocation& invocation, const QString& text)
{
    // The window's rule: the whole part of the number, 1 to 35.
    const std::optional<double> whole = numtext::WholePartOf(text.toStdString());
    // The fraction is dropped before the test: 35.9 counts as 35 and passes, 0.5 counts as 0 and
    // is refused. Testing the double first also keeps the cast below within eight bits.
    if (!whole || *whole < 1 || *whole > modbus::kHighestNewAddress)
        throw Failure{kBadUsage, QStringLiteral("NEW takes a station from 1 to %1, not '%2'.").arg(modbus::kHighestNewAddress).arg(text)};
    const auto newStation = std::uint8_t(*whole);
    const std::unique_ptr<Line> line = invocation.openLine();
    CheckedReply(*line, modbus::AddressChangeRequest(invocation.station, newStation), invocation.timeout);
    const modbus::Frame confirm = modbus::ReadRequest(newStation, modbus::kReadHoldingRegisters, 0, 1);
    // Ask instead of CheckedReply, so that a missing or bad answer does not throw a plain timeout.
    // By now the sensor has replied to the change, and the failure has to name both addresses. The
    // value read is not used.
    const Outcome confirmed = Ask(*line, confirm, invocation.timeout);
    if (!confirmed.good())
        throw Failure{kBadReply, QStringLiteral("station %1 took the change but does not answer at %2; try 'luxctl addr "
                                                "get' with only this sensor on the line.")
                                     .arg(invocation.station)
                                     .arg(newStation)};
    RecordOutput(invocation.format, {QStringLiteral("old_station"), QStringLiteral("station")})
        .write({{"old_station", invocation.station}, {"station", newStation}},
               QStringLiteral("station %1 now answers at %2").arg(invocation.station).arg(newStation));
    return kSuccess;
}

// Marked noreturn so that RunParam and RunAddr may end in a call to it without returning a value.
[[noreturn]] void Usage(const char* command)
{
    throw Failure{kBadUsage, QStringLiteral("wrong arguments; see 'luxctl %1 --help'.").arg(QLatin1String(command))};
}

} // namespace

// The counts are exact, so a word too many is refused like a missing one. In a set, Row() runs
// before ParamSet, so a bad ROW is reported ahead of a bad VALUE.
int RunParam(const Invocation& invocation)
{
    const QStringList& arguments = invocation.arguments;
    if (arguments.size() == 2 && arguments[0] == QLatin1String("get"))
        return ParamGet(invocation, arguments[1]);
    if (arguments.size() == 3 && arguments[0] == QLatin1String("set"))
        return ParamSet(invocation, Row(arguments[1]), arguments[2]);
    Usage("param");
}

int RunAddr(const Invocation& invocation)
{
    const QStringList& arguments = invocation.arguments;
    // Compares the whole list, so 'addr get 5' does not match and ends in Usage.
    if (arguments == QStringList{QStringLiteral("get")})
        return AddrGet(invocation);
    if (arguments.size() == 2 && arguments[0] == QLatin1String("set"))
        return AddrSet(invocation, arguments[1]);
    Usage("addr");
}
