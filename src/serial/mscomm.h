#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <span>

// The serial control the window talks to: port number, settings text, open
// state, an input buffer of its own with a receive threshold, and one event,
// OnComm, whose reason is in CommEvent. Writes that can fail say so; the
// buffer, mode and threshold writes never fail, open port or not.
class MSComm : public QObject {
    Q_OBJECT

public:
    // Values of CommEvent.
    static constexpr int comEvReceive = 2;      // waiting bytes reached RThreshold
    static constexpr int comEventRxOver = 1008; // input buffer full, bytes dropped

    static constexpr int kInBufferSize = 1024;

    explicit MSComm(QObject* parent = nullptr);
    ~MSComm() override;

    // Where the COMn links are looked up on Linux and macOS (the program's
    // directory by default).
    void setPortDirectory(const QString& directory);
    // The system path or name that port n stands for.
    QString portLocation(int n) const;

    int CommPort() const { return commPort_; }
    [[nodiscard]] bool setCommPort(int n); // 1 to 255, only while closed

    QString Settings() const;
    [[nodiscard]] bool setSettings(const QString& settings); // "rate,N,8,1"

    bool PortOpen() const;
    [[nodiscard]] bool setPortOpen(bool open);

    // Input always yields every waiting byte, as bytes: the one mode (binary,
    // InputLen 0) the window sets, so there is nothing to keep.
    void setInputMode(int /*mode*/) {}
    void setInputLen(int /*length*/) {}
    int InBufferCount() const { return static_cast<int>(inBuffer_.size()); }
    void setInBufferCount(int count); // 0 drops every byte not yet taken
    int OutBufferCount() const;
    void setOutBufferCount(int count); // 0 drops unsent bytes
    void setSThreshold(int /*threshold*/) {} // 0, no send events: none are raised
    int RThreshold() const { return rThreshold_; }
    void setRThreshold(int threshold) { rThreshold_ = threshold; }

    [[nodiscard]] bool setOutput(std::span<const std::uint8_t> bytes);
    QByteArray Input(); // every waiting byte, taken out of the buffer
    int CommEvent() const { return commEvent_; }

    int baudRate() const { return baudRate_; }

signals:
    void OnComm();

private:
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void raise(int event);

    QSerialPort port_;
    QString portDirectory_;
    int commPort_ = 1;
    int baudRate_ = 9600;
    int rThreshold_ = 0;
    int commEvent_ = 0;
    QByteArray inBuffer_;
};
