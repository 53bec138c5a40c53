// One measurement query: the four request fields checked, one read request
// sent, the reply awaited as a measurement.
#include "protocol/number_text.h"
#include "window/field_text.h"
#include "window/frmmain.h"

void frmMain::QueryOnce()
{
    PictureShow->setVisible(true);
    state_.CmdText.clear();

    const std::pair<const QLineEdit*, const char*> numberChecks[] = {
        {txtStationID, "你输入的设备地址格式有误!"},
        {txtFunID, "你输入的功能码格式有误!"},
        {txtDataLength, "你输入的数据长度格式有误!"},
        {txtStartID, "你输入的起始地址格式有误!"},
    };
    for (const auto& [box, message] : numberChecks) {
        if (!numtext::ParseNumber(TextOf(box))) {
            Message(QString::fromUtf8(message));
            return;
        }
    }
    const double registers = numtext::WholePart(*numtext::ParseNumber(TextOf(txtDataLength)));
    if (registers < 1 || registers > 7) {
        Message(QStringLiteral("你输入的数据长度格式有误,正确的值应该为1-7!"));
        return;
    }
    // From here on a failing step is passed over.
    if (!BeginRead())
        return;
    const ReadTarget target = ReadTargetOfFields();
    const std::uint8_t start = numtext::WholePartByte(TextOf(txtStartID)).value_or(0);
    const std::uint8_t count = numtext::WholePartByte(TextOf(txtDataLength)).value_or(0);
    SendRead(modbus::ReadRequest(target.station, target.function, start, count), RequestKind::Measurement);
}
