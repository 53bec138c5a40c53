#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// A serial port as a command-line program needs it: the device opened raw at
// 8N1 with no flow control, held exclusively, and locked by the same lock
// file QSerialPort takes for it (see serial/line_opening.h), so that the window and
// a program with a LockedPort refuse each other's line. Nothing more is set
// up, and nothing restored at close: the next program to open the port sets
// it up for itself.
class LockedPort {
public:
    enum class Refusal { None, Held, NoDevice, NoPermission, Other };

    // Opens the device that `name` resolves to at `baud`; on failure `why`
    // says what refused it and errorText the system's words for it.
    LockedPort(const QString& name, int baud);
    ~LockedPort();
    LockedPort(const LockedPort&) = delete;
    LockedPort& operator=(const LockedPort&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    Refusal why() const { return why_; }
    QString errorText() const { return errorText_; }

    int fd() const { return fd_; }
    int baud() const { return baud_; }
    // False when the device does not take the rate.
    bool setBaud(int baud);

private:
    void refuse(Refusal why, int error);

    std::unique_ptr<QLockFile> lock_;
    int fd_ = -1;
    int baud_ = 0;
    Refusal why_ = Refusal::None;
    QString errorText_;
};
