// The sensor's bus address: a fixed read request to address 250, and a change
// written to register 0x0B00 of the device at the old address. Byte 3 of the
// reply to either becomes the station of later requests.
#include "protocol/number_text.h"
#include "protocol/replies.h"
#include "window/field_text.h"
#include "window/frmmain.h"
#include "window/layout/reply_box.h"
#include "window/reset_for_reply.h"

#include <QLineEdit>

void frmMain::ReadAddress()
{
    txtState->clear();
    state_.CmdType = RequestKind::Address;
    state_.CmdText.clear();
    modbus::ResetForReply(MSComm1);
    SendWrite(modbus::AddressReadRequest(), modbus::kAddressReplyLength);
}

void frmMain::ChangeAddress()
{
    const std::optional<double> oldAddress = numtext::WholePartOf(TextOf(txtSetID[0]));
    if (!oldAddress) {
        Message(QStringLiteral("你输入的原设备地址格式有误!"));
        return;
    }
    const std::optional<double> newAddress = numtext::WholePartOf(TextOf(txtSetID[1]));
    if (!newAddress) {
        Message(QStringLiteral("你输入的目标设备地址格式有误!"));
        return;
    }
    state_.CmdText.clear();
    if (*oldAddress == 0 || *newAddress == 0) {
        Message(QStringLiteral("请指定正确的设备地址，正确值范围为1-35"));
        return;
    }
    // Beyond the highest new address, also refuse what does not fit a byte.
    const std::optional<std::uint8_t> oldByte = numtext::ToByte(*oldAddress);
    const std::optional<std::uint8_t> newByte = numtext::ToByte(*newAddress);
    if (*newAddress > modbus::kHighestNewAddress || !oldByte || !newByte) {
        Message(QStringLiteral("请指定正确的设备地址，正确值范围为1-35!"));
        return;
    }
    state_.CmdType = RequestKind::Address;
    txtState->clear();
    modbus::ResetForReply(MSComm1);
    state_.ExpectLen = modbus::kAddressReplyLength;
    SendWrite(modbus::AddressChangeRequest(*oldByte, *newByte), state_.ExpectLen);
}

void frmMain::ShowDeviceAddress(Reply reply)
{
    // A reply without an address leaves both boxes as they were.
    const std::optional<std::uint8_t> station = modbus::AddressInReply(reply);
    if (!station)
        return;
    const QString address = QString::number(*station);
    txtSetID[0]->setText(address);
    txtStationID->setText(address);
}
