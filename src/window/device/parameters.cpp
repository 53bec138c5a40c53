// The five calibration parameters: a read of one register, whose reply fills
// the row, and a write of the typed value. The read goes to start + row + 1
// with the typed function code; the write always to 0x0A01 + row with function 6.
#include "protocol/number_text.h"
#include "protocol/parameter_value.h"
#include "protocol/replies.h"
#include "window/field_text.h"
#include "window/frmmain.h"
#include "window/layout/reply_box.h"
#include "window/reset_for_reply.h"

void frmMain::ReadParameter(int index)
{
    state_.CmdText.clear();

    // From here on a failing step is passed over.
    state_.ParamIndex = static_cast<std::int16_t>(index);
    if (!BeginRead())
        return;
    const ReadTarget target = ReadTargetOfFields();
    // The row's register follows the start address; one that is no byte is 0.
    std::uint8_t reg = 0;
    if (const std::optional<double> start = numtext::ParseNumber(TextOf(txtStartID)))
        reg = numtext::ToByte(numtext::WholePart(*start + index + 1)).value_or(0);
    SendRead(modbus::ReadRequest(target.station, target.function, reg, 1), RequestKind::ParameterRead);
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

    SendWrite(modbus::ParameterWriteRequest(*station, index, *value), modbus::kWriteReplyLength);
}

void frmMain::ShowParameterValue(Reply reply)
{
    const std::uint16_t value = modbus::ParameterInReply(reply);
    txtsetValue[std::size_t(state_.ParamIndex)]->setText(
        QString::fromStdString(param::ParameterText(state_.ParamIndex, value)));
}
