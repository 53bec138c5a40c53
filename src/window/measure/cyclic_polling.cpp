// Cyclic polling: Timer2 runs the measurement query at the operator's period.
#include "protocol/number_text.h"
#include "window/field_text.h"
#include "window/frmmain.h"
#include "window/layout/changing_label.h"

#include <QLineEdit>
#include <QScopedValueRollback>

namespace {

constexpr int kShortestPeriod = 50;
constexpr int kLongestPeriod = 60000;
constexpr int kLargestPollCount = 65535;

} // namespace

void frmMain::StartCycle()
{
    PictureShow->setVisible(true);
    // The counters restart even when the period is refused.
    lblCounter->setText(QStringLiteral("1"));
    state_.RecvCount = 1;
    lblErrCounter->setText(QStringLiteral("1"));

    const std::optional<double> period = numtext::ParseNumber(TextOf(txtTimerSet));
    if (!period || numtext::WholePart(*period) < kShortestPeriod || numtext::WholePart(*period) > kLongestPeriod) {
        Message(QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为50-60000!"));
        return;
    }
    Timer2.setInterval(static_cast<int>(numtext::RoundHalfEven(*period)));
    Timer2.start();
    tickWaker_.Follow(std::chrono::milliseconds(Timer2.interval()));
}

void frmMain::StopCycle()
{
    PictureShow->setVisible(true);
    Timer2.stop();
    tickWaker_.Stop();
}

void frmMain::CycleTick()
{
    // A message box opened by a tick runs its own event loop in which the
    // timer keeps firing; those ticks do nothing, so boxes never pile up.
    if (tickRunning_)
        return;
    const QScopedValueRollback running(tickRunning_, true);

    if (!numtext::ParseNumber(TextOf(txtDataLength)))
        txtDataLength->setText(QStringLiteral("1"));
    if (lblCounter->text().toInt() > kLargestPollCount)
        lblCounter->setText(QStringLiteral("0"));
    if (!state_.PortOk)
        return;
    lblCounter->setText(QString::number(lblCounter->text().toInt() + 1));
    QueryOnce();
}
