// Every event of the serial control: counted, and for received bytes shown as
// hex text and handed to the reply step of the request kind awaiting a reply.
// Replies are not checked: the operator sees what the line carried.
#include "protocol/hex_text.h"
#include "window/frmmain.h"
#include "window/layout/changing_label.h"
#include "window/layout/reply_box.h"

#include <limits>
#include <utility>

void frmMain::HandleCommEvent()
{
    // The count stops at its largest value rather than wrapping negative.
    if (state_.RecvCount < std::numeric_limits<std::int32_t>::max())
        ++state_.RecvCount;
    lblErrCounter->setText(QString::number(state_.RecvCount));
    if (MSComm1.CommEvent() != MSComm::comEvReceive)
        return;

    const QByteArray input = MSComm1.Input();
    MSComm1.setInBufferCount(0);
    ReceiveReply(Reply(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size())));
}

void frmMain::ReceiveReply(Reply reply)
{
    txtState->setPlainText(QString::fromStdString(modbus::ReplyText(reply)));

    // Kinds without a row (none yet, a parameter write) have no reply step.
    static constexpr std::pair<std::int16_t, void (frmMain::*)(Reply)> kReplySteps[] = {
        {RequestKind::Measurement, &frmMain::ShowMeasurement},
        {RequestKind::ParameterRead, &frmMain::ShowParameterValue},
        {RequestKind::Address, &frmMain::ShowDeviceAddress},
    };
    for (const auto& [kind, step] : kReplySteps)
        if (kind == state_.CmdType)
            (this->*step)(reply);

    BringToFront(imgConnected);
}
