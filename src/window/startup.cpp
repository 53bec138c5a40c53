// Start-up and the serial settings: reading comm.set, preparing the serial
// control, choosing a port and saving the choice.
#include "protocol/comm_settings.h"
#include "serial/comm_set_file.h"
#include "window/frmmain.h"
#include "window/layout/selection_combo.h"
#include "window/message_box.h"
#include "window/skip_on_failure.h"

#include <QDir>
#include <QLineEdit>
#include <QSaveFile>

namespace {

QString SettingsText(std::int16_t rate) { return QString::number(rate) + QStringLiteral(",N,8,1"); }

} // namespace

QString frmMain::CommSetPath() const { return QDir(programDirectory_).filePath(QStringLiteral("comm.set")); }

void frmMain::StartUp()
{
    PictureShow->setVisible(true);

    if (const std::optional<commset::CommSetValues> values = ReadCommSetFile(CommSetPath())) {
        state_.CommNum = values->CommNum;
        state_.CommRate = values->CommRate;
    }

    txtStationID->setText(QStringLiteral("1"));

    // A port number the control refuses leaves it as it was; no item matches it below.
    SkipOnFailure(MSComm1.setCommPort(state_.CommNum));
    MSComm1.setInputMode(1);
    MSComm1.setInputLen(0);
    MSComm1.setInBufferCount(0);
    MSComm1.setOutBufferCount(0);
    MSComm1.setSThreshold(0);
    MSComm1.setRThreshold(1);
    MSComm1.setInputMode(1);

    if (state_.CommRate == 0)
        state_.CommRate = 9600;
    SkipOnFailure(MSComm1.setSettings(SettingsText(state_.CommRate)));

    for (int k = 0; k < 4; ++k)
        if (Combo2->itemText(k).toInt() == state_.CommRate)
            Combo2->selectItem(k);

    const QString wanted = QStringLiteral("COM") + QString::number(state_.CommNum);
    for (int position = 0; position < 25; ++position) {
        if (Combo1->itemText(position) == wanted) {
            Combo1->selectItem(position); // runs SelectPort at once
            return;
        }
    }
}

bool frmMain::TakeSelectedPort()
{
    if (MSComm1.PortOpen())
        SkipOnFailure(MSComm1.setPortOpen(false));
    if (Combo1->selectedIndex() < 0) {
        Message(QStringLiteral("请选择端口"));
        return false;
    }
    SkipOnFailure(MSComm1.setCommPort(Combo1->selectedIndex() + 1));
    state_.CommNum = static_cast<std::int16_t>(MSComm1.CommPort());
    return true;
}

void frmMain::OpenPort()
{
    SkipOnFailure(MSComm1.setPortOpen(true));
    OpenOnComm();
    state_.PortOk = true; // also when the port did not open: the next request reports it
}

void frmMain::SelectPort()
{
    if (!TakeSelectedPort())
        return;
    SkipOnFailure(MSComm1.setSettings(SettingsText(state_.CommRate)));
    if (MSComm1.PortOpen())
        return;
    OpenPort();
}

void frmMain::SaveSerialSettings()
{
    if (!TakeSelectedPort())
        return;
    const int rateItem = Combo2->selectedIndex() >= 0 ? Combo2->selectedIndex() : 0;
    state_.CommRate = static_cast<std::int16_t>(Combo2->itemText(rateItem).toInt());
    SkipOnFailure(MSComm1.setSettings(SettingsText(state_.CommRate)));
    if (MSComm1.PortOpen()) {
        ShowMessage(this, {QStringLiteral("所选的串行端口已被其他设备所使用!"), true, QStringLiteral("系统信息")});
        return;
    }
    OpenPort();

    // Written whole or not at all, so a failed save leaves the old settings
    // intact. The flush makes a failing write (a full disk) fail here: the
    // commit alone would not see it and put an empty file in place. Where the
    // folder is not ours to write (installed, only comm.set is), the file is
    // written in place instead.
    QSaveFile file(CommSetPath());
    file.setDirectWriteFallback(true);
    const std::string line = commset::FormatCommSet(state_.CommNum, state_.CommRate);
    const bool saved = file.open(QIODevice::WriteOnly)
        && file.write(line.data(), qint64(line.size())) == qint64(line.size()) && file.flush() && file.commit();
    if (!saved) {
        ShowMessage(this, {QStringLiteral("串口设置保存失败"), true, QStringLiteral("系统信息")});
        return;
    }
    ShowMessage(this, {QStringLiteral("串口设置保存成功"), false, QStringLiteral("系统提示")});
}

void frmMain::OpenOnComm()
{
    MSComm1.setRThreshold(1);
    MSComm1.setInputMode(1);
}
