// Completing, showing and sending a request frame, shared by every request.
#include "app/frmmain.h"
#include "modbus/crc16.h"
#include "modbus/hex_text.h"

#include <QLabel>
#include <QLineEdit>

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

void frmMain::ReportClosedPort()
{
    Message(kPortErrorText);
    BringToFront(imgNotConnected);
    state_.PortOk = false;
}

void frmMain::SendWithoutYellowStage(const modbus::Frame& frame)
{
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
