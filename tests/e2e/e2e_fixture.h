#pragma once

// End-to-end tests: helper processes, the window started beside a running
// luxsim as the demo starts them (a program directory with COM1 linked to the
// simulator and comm.set "1,9600"), and reading the replies shown.
#include "window_harness.h"

#include "protocol/crc16.h"

#include <QFile>

#include <memory>


struct WindowOnLuxsim {
    ProgramDir dir;
    ChildProcess luxsim;
    std::unique_ptr<frmMain> window;

    // Starts luxsim on COM1 with its requests logged, then the window; on
    // failure the window stays null and the test fails on the QVERIFY.
    explicit WindowOnLuxsim(QStringList arguments = {QStringLiteral("--baud"), QStringLiteral("0")})
    {
        dir.writeCommSet("1,9600\r\n");
        arguments << QStringLiteral("--link") << dir.file(QStringLiteral("COM1")) << QStringLiteral("--log-requests")
                  << dir.file(QStringLiteral("requests.log"));
        luxsim.start(QStringLiteral(LUXSIM_PROGRAM), arguments);
        if (!luxsim.nextLine().isEmpty()) // the path of its serial side: it answers from now on
            window = std::make_unique<frmMain>(dir.path());
    }
    ~WindowOnLuxsim()
    {
        window.reset(); // the port closes before the simulator goes
        luxsim.stop();
    }
    frmMain& operator*() { return *window; }

    // How many requests luxsim has accepted so far.
    int requestsSeen() const
    {
        QFile log(dir.file(QStringLiteral("requests.log")));
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
    }
};

inline QString Row(const char* name, int row) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(row); }

// Presses the button and waits for the reply's hex text (every request
// empties txtState as it leaves).
inline bool PressAndAwaitReply(frmMain& window, const QString& button)
{
    Click(window, button);
    return WaitUntil([&] { return !TextOf(window, "txtState").isEmpty(); });
}

// The bytes shown in txtState, back from their hex text.
inline QByteArray ShownReply(frmMain& window) { return QByteArray::fromHex(TextOf(window, "txtState").toLatin1()); }

// A whole frame whose last two bytes are its CRC, low byte first.
inline bool HasValidCrc(const QByteArray& frame)
{
    if (frame.size() < 3)
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.constData());
    return modbus::Crc16Register({bytes, std::size_t(frame.size())}) == 0;
}

// The register in bytes 3 and 4 of a read reply.
inline int FirstWord(const QByteArray& reply) { return quint8(reply[3]) * 256 + quint8(reply[4]); }

// A read reply of one register from the station, with a valid CRC.
inline bool IsOneRegisterReply(const QByteArray& reply, char station)
{
    return reply.size() == 7 && reply.startsWith(QByteArray(1, station) + Hex("0302")) && HasValidCrc(reply);
}

// What luxsim's daylight gives: a clear or clouded sky, or the night floor.
inline bool IsPlausibleLux(int lux) { return lux >= 10 && lux <= 51000; }
