// Completing, showing and sending a request frame, shared by every request.
#include "app/field_text.h"
#include "app/frmmain.h"
#include "app/number_text.h"
#include "app/skip_on_failure.h"
#include "modbus/crc16.h"
#include "modbus/hex_text.h"
#include "modbus/reset_for_reply.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString kPortErrorText = QStringLiteral("打开串口出错，请确定串口是否已被占用");

} // namespace

void frmMain::CompleteFrame(modbus::Frame& frame)
{
    const modbus::Checksum sum = modbus::Crc16(frame, modbus::kLastPayloadIndex);
    state_.HiByte = sum.HiByte;
    state_.LoByte = sum.LoByte;
    frame[6] = static_cast<std::uint8_t>(state_.HiByte);
    frame[7] = state_.LoByte;
}

void frmMain::ShowCommand(const modbus::Frame& frame)
{
    state_.CmdText = QString::fromStdString(modbus::CommandText(frame));
    txtCommand->setText(state_.CmdText);
}

bool frmMain::BeginRead()
{
    if (!MSComm1.PortOpen()) {
        txtState->clear();
        Message(kPortErrorText);
        BringToFront(imgNotConnected);
        state_.PortOk = false;
        return false;
    }
    BringToFront(ImgYellow);
    modbus::ResetForReply(MSComm1);
    return true;
}

modbus::Frame frmMain::ReadFrame() const
{
    // A byte whose text does not convert stays 0.
    modbus::Frame frame{};
    frame[0] = numtext::WholePartByte(TextOf(txtStationID)).value_or(0);
    frame[1] = numtext::RoundedByte(TextOf(txtFunID)).value_or(0);
    return frame;
}

void frmMain::SendRead(modbus::Frame& frame, std::int16_t kind)
{
    CompleteFrame(frame);
    state_.ExpectLen = static_cast<std::int16_t>(modbus::ReadReplyLength(frame[5]));
    MSComm1.setRThreshold(state_.ExpectLen);
    state_.CmdType = kind;
    SkipOnFailure(MSComm1.setOutput(frame)); // reads pass over a failed write
    // Emptied once the request is out, so that it leaves without waiting for
    // the text document; nothing is painted before the handler returns, so
    // the operator sees the same.
    txtState->clear();
    ShowCommand(frame);
}

void frmMain::SendWrite(modbus::Frame& frame, int replyLength)
{
    CompleteFrame(frame);
    MSComm1.setRThreshold(replyLength);
    ShowCommand(frame);

    // No yellow stage: green as the frame leaves.
    if (!MSComm1.PortOpen()) {
        BringToFront(imgNotConnected);
        return;
    }
    BringToFront(imgConnected);
    // The port can vanish between the check and the write.
    if (!MSComm1.setOutput(frame)) {
        Message(kPortErrorText);
        BringToFront(imgNotConnected);
    }
}
