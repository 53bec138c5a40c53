// Completing, showing and sending a request frame, shared by every request.
#include "protocol/hex_text.h"
#include "protocol/number_text.h"
#include "window/field_text.h"
#include "window/frmmain.h"
#include "window/layout/reply_box.h"
#include "window/reset_for_reply.h"
#include "window/skip_on_failure.h"

#include <QLineEdit>

namespace {

const QString kPortErrorText = QStringLiteral("打开串口出错，请确定串口是否已被占用");

} // namespace

void frmMain::TakeChecksum(const modbus::Frame& frame)
{
    state_.HiByte = frame[6];
    state_.LoByte = frame[7];
}

void frmMain::ShowCommand(const modbus::Frame& frame)
{
    state_.CmdText = QString::fromStdString(modbus::CommandText(frame));
    // Polling sends the same frame again and again. Setting the same text
    // would lay it out anew for nothing, unless the operator has touched the
    // box since: then setting it puts the cursor back at the end, drops the
    // selection and the undo steps, as it always did.
    const bool untouched = txtCommand->cursorPosition() == txtCommand->text().size()
        && !txtCommand->hasSelectedText() && !txtCommand->isUndoAvailable() && !txtCommand->isRedoAvailable();
    if (txtCommand->text() != state_.CmdText || !untouched)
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

frmMain::ReadTarget frmMain::ReadTargetOfFields() const
{
    // A byte whose text does not convert is 0.
    return {numtext::WholePartByte(TextOf(txtStationID)).value_or(0),
            numtext::RoundedByte(TextOf(txtFunID)).value_or(0)};
}

void frmMain::SendRead(const modbus::Frame& frame, std::int16_t kind)
{
    TakeChecksum(frame);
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

void frmMain::SendWrite(const modbus::Frame& frame, int replyLength)
{
    TakeChecksum(frame);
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
