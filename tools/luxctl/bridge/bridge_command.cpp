// bridge: a pseudo-terminal under a COM name, its bytes carried to a device
// server on the network, so that the window reaches a networked sensor as it
// reaches one on a serial port.
#include "luxctl/bridge/byte_bridge.h"
#include "luxctl/bridge/port_link.h"
#include "luxctl/commands.h"
#include "luxctl/invocation.h"
#include "luxctl/line/line_address.h"
#include "luxctl/stop_signals.h"

#include "luxsim/pseudo_terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Where the link goes: COMn beside the programs, where the window looks for
// its ports first; anything else is a path.
QString LinkPath(const QString& name)
{
    static const QRegularExpression comName(QStringLiteral("^COM[1-9][0-9]*$"));
    return comName.match(name).hasMatch() ? QDir(QCoreApplication::applicationDirPath()).filePath(name) : name;
}

// The device server the URL names; only the kinds that carry the window's
// bytes as they are make sense behind a COM port.
LineAddress DeviceServer(const QString& url)
{
    QString error;
    const std::optional<LineAddress> address = ParseLineAddress(url, &error);
    if (!address)
        throw Failure{kBadUsage, error};
    switch (address->kind) {
    case LineAddress::Kind::RtuOverTcp:
    case LineAddress::Kind::Rfc2217: return *address;
    case LineAddress::Kind::Serial:
        throw Failure{kBadUsage, QStringLiteral("'%1' is a serial port, which the window opens as it is; give the "
                                                "bridge a device server as tcp://HOST:PORT or rfc2217://HOST:PORT.")
                                     .arg(url)};
    case LineAddress::Kind::ModbusTcp: break;
    }
    throw Failure{kBadUsage, QStringLiteral("a Modbus TCP gateway does not take the RTU frames a COM port carries; "
                                            "give luxctl the gateway as --port %1 instead, or bridge a device "
                                            "server's tcp:// or rfc2217:// port.")
                                 .arg(url)};
}

// Whoever may use serial ports (the group dialout) may open the terminal, as
// they open a real port, also when the bridge runs as a service's own user.
// Where the bridge is not in that group the terminal stays its user's alone.
void OpenToDialout(const std::string& terminal)
{
    if (const group* dialout = getgrnam("dialout"); dialout && chown(terminal.c_str(), uid_t(-1), dialout->gr_gid) == 0)
        chmod(terminal.c_str(), 0660);
}

} // namespace

int RunBridge(const Invocation& invocation)
{
    if (invocation.arguments.size() != 2)
        throw Failure{kBadUsage, QStringLiteral("bridge takes a port name (COMn, or a path) and a URL; see 'luxctl "
                                                "bridge --help'.")};
    const QString linkPath = LinkPath(invocation.arguments[0]);
    const LineAddress server = DeviceServer(invocation.arguments[1]);

    std::optional<luxsim::PseudoTerminal> terminal;
    try {
        terminal.emplace();
    } catch (const std::system_error& error) {
        throw Failure{kPortFailure, QStringLiteral("cannot make a pseudo-terminal (%1); check that /dev/pts is "
                                                   "mounted and /dev/ptmx may be opened.")
                                        .arg(QString::fromLocal8Bit(error.what()))};
    }
    OpenToDialout(terminal->SerialPath());
    const QString device = QString::fromStdString(terminal->SerialPath());
    InstallStopSignals(); // before the link is made, so that it is removed whenever the bridge is stopped
    {
        const PortLink link(linkPath, device);
        if (!link.replacedTarget().isEmpty())
            Say(QStringLiteral("replaced %1, a stale link to %2, which is gone (a bridge that did not end in order "
                               "left it).")
                    .arg(linkPath, link.replacedTarget()));
        Say(QStringLiteral("%1 is the port (%2); carrying its bytes to %3.")
                .arg(linkPath, device, invocation.arguments[1]));
        CarryBytes(*terminal, server, invocation.timeout, invocation.verbose);
    }
    Say(QStringLiteral("stopped; %1 removed.").arg(linkPath));
    return kSuccess;
}
