#pragma once

#include "protocol/requests.h"
#include "serial/mscomm.h"
#include "window/measure/tick_waker.h"
#include "window/window_state.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <span>

class ChangingLabel;
class QLineEdit;
class QPushButton;
class ReplyBox;
class ScaledImage;
class SelectionCombo;

// The one window: every control, the serial control MSComm1, the timer
// Timer2, the shared state, and one handler per event. The handlers are
// defined by area: start-up, serial settings and the steps every request and
// reply shares here in window/, the rest in measure/ and device/.
class frmMain : public QWidget {
    Q_OBJECT

public:
    // programDirectory holds comm.set and the COMn links; start-up runs at once.
    explicit frmMain(const QString& programDirectory, QWidget* parent = nullptr);
    ~frmMain() override;

    const WindowState& State() const { return state_; }
    MSComm& SerialControl() { return MSComm1; }
    QTimer& CycleTimer() { return Timer2; }
    // The name of the indicator image that lies in front.
    QString FrontIndicator() const;

    // Start-up and serial settings.
    void StartUp();
    void SelectPort();
    void SaveSerialSettings();

    // The measurement: one query, its reply, and cyclic polling.
    void QueryOnce();
    void StartCycle();
    void StopCycle();
    void CycleTick();

    // The calibration parameters and the bus address.
    void ReadParameter(int index);
    void WriteParameter(int index);
    void ReadAddress();
    void ChangeAddress();

    // Every event of the serial control.
    void HandleCommEvent();
    // The bytes of one receive event: shown, and handed to the reply step of
    // the pending request kind.
    using Reply = std::span<const std::uint8_t>;
    void ReceiveReply(Reply reply);

private:
    // The reply steps, one per request kind that has one.
    void ShowMeasurement(Reply reply);
    void ShowParameterValue(Reply reply);
    void ShowDeviceAddress(Reply reply);

    void OpenOnComm();
    // The port closed, then the selected item of Combo1 made the port number;
    // false, after saying so, when no item is selected.
    bool TakeSelectedPort();
    // The port opened and made to report every byte. PortOk even when the
    // opening failed: the next request finds the port closed and says so.
    void OpenPort();
    // HiByte and LoByte := bytes 6 and 7, the CRC of the frame about to leave.
    void TakeChecksum(const modbus::Frame& frame);
    // CmdText := the frame's hex text, shown in txtCommand.
    void ShowCommand(const modbus::Frame& frame);
    // What the two reads share. A closed port: the reply text emptied, the
    // port reported, false. An open one: the yellow image and the serial
    // control reset for the reply; then the station and function bytes; last
    // the CRC, the reply length awaited, the pending kind, the frame out, the
    // reply text emptied (once the frame is out) and the frame's text shown.
    bool BeginRead();
    struct ReadTarget {
        std::uint8_t station;
        std::uint8_t function;
    };
    ReadTarget ReadTargetOfFields() const;
    void SendRead(const modbus::Frame& frame, std::int16_t kind);
    // A write or address request: the CRC, the reply length awaited and the
    // frame's text shown; then green as it leaves, red when the port is found
    // closed (no message: the frame's text tells what would have gone out),
    // red with the port message when the write itself fails.
    void SendWrite(const modbus::Frame& frame, int replyLength);
    void BindControls();
    void ConnectEvents();
    void BringToFront(ScaledImage* image);
    void Message(const QString& text);
    QString CommSetPath() const;

    QString programDirectory_;
    WindowState state_;
    MSComm MSComm1;
    QTimer Timer2;
    TickWaker tickWaker_; // ends the event loop's wait when a tick of Timer2 is due
    bool tickRunning_ = false; // a tick's query is under way, its message box maybe open

    // Controls the handlers use, found by name after the layout built them.
    QWidget* PictureShow = nullptr;
    QLineEdit* txtStationID = nullptr;
    QLineEdit* txtFunID = nullptr;
    QLineEdit* txtStartID = nullptr;
    QLineEdit* txtDataLength = nullptr;
    std::array<QLineEdit*, 4> txtValue{};
    std::array<QLineEdit*, 2> txtSetID{};
    QLineEdit* txtTimerSet = nullptr;
    QLineEdit* txtCommand = nullptr;
    ReplyBox* txtState = nullptr;
    SelectionCombo* Combo1 = nullptr;
    SelectionCombo* Combo2 = nullptr;
    ScaledImage* imgNotConnected = nullptr;
    ScaledImage* ImgYellow = nullptr;
    ScaledImage* imgConnected = nullptr;
    ChangingLabel* lblErrCounter = nullptr;
    ChangingLabel* lblCounter = nullptr;
    std::array<QLineEdit*, 5> txtsetValue{};
};
