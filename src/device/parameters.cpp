// The five calibration parameters: a read of one register, whose reply fills
// the row, and a write of the typed value. The read goes to start + row + 1
// with the typed function code; the write always to 0x0A01 + row with function 6.
#include "app/field_text.h"
#include "app/frmmain.h"
#include "app/number_text.h"
#include "device/parameter_value.h"
#include "measure/display_text.h"
#include "modbus/reset_for_reply.h"

#include <QPlainTextEdit>

namespace {

constexpr std::uint8_t kParameterRegisterHigh = 0x0A;
constexpr int kWriteReplyThreshold = 6;

} // namespace

void frmMain::ReadParameter(int index)
{
    state_.CmdText.clear();

    // From here on a failing step is passed over.
    state_.ParamIndex = static_cast<std::int16_t>(index);
    if (!BeginRead())
        return;
    modbus::Frame frame = ReadFrame();
    if (const std::optional<double> start = numtext::ParseNumber(TextOf(txtStartID)))
        frame[3] = numtext::ToByte(numtext::WholePart(*start + index + 1)).value_or(0);
    frame[5] = 1;
    SendRead(frame, RequestKind::ParameterRead);
}

void frmMain::WriteParameter(int index)
{
    // Input that gives no frame is refused before anything changes.
    const std::optional<std::uint16_t> value = param::WriteValue(index, TextOf(txtsetValue[std::size_t(index)]));
    const std::optional<std::uint8_t> station = numtext::WholePartByte(TextOf(txtStationID));
    if (!value || !station) {
        Message(QStringLiteral("你输入的值有误!"));
        return;
    }
    state_.CmdType = RequestKind::ParameterWrite;
    state_.CmdText.clear();
    txtState->clear();
    modbus::ResetForReply(MSComm1);

    modbus::Frame frame{*station,
                        modbus::kWriteSingleRegister,
                        kParameterRegisterHigh,
                        static_cast<std::uint8_t>(index + 1),
                        static_cast<std::uint8_t>(*value >> 8),
                        static_cast<std::uint8_t>(*value & 0xFF)};
    SendWrite(frame, kWriteReplyThreshold);
}

void frmMain::ShowParameterValue(Reply reply)
{
    const std::uint16_t value = display::ReplyWord(reply, 3);
    txtsetValue[std::size_t(state_.ParamIndex)]->setText(
        QString::fromStdString(param::ParameterText(state_.ParamIndex, value)));
}
