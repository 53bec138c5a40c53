// The reply path of the real window: any reply bytes, after any kind of
// request, with any start address text, and the pure helpers that read
// replies, with any arguments.
//
// Input: the request (last byte), the register offset and first byte index
// for the helpers (the four bytes before it each), the start address text
// (from the front, up to an unescaped backslash), then the reply bytes.
#include "check.h"

#include "protocol/display_text.h"
#include "protocol/hex_text.h"
#include "protocol/parameter_value.h"
#include "pty_pair.h"
#include "window/frmmain.h"
#include "window/layout/reply_box.h"
#include "window/message_box.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

// The requests an operator can send, each with the button that sends it, the
// kind of reply it then awaits and, for a parameter read, the row.
struct Request {
    const char* button;
    std::int16_t kind;
    int row = -1;
};

constexpr Request kRequests[] = {
    {"comDoOnce", RequestKind::Measurement},
    {"cmdREAD(0)", RequestKind::ParameterRead, 0},
    {"cmdREAD(1)", RequestKind::ParameterRead, 1},
    {"cmdREAD(2)", RequestKind::ParameterRead, 2},
    {"cmdREAD(3)", RequestKind::ParameterRead, 3},
    {"cmdREAD(4)", RequestKind::ParameterRead, 4},
    {"cmdSet(0)", RequestKind::ParameterWrite},
    {"cmdSet(1)", RequestKind::ParameterWrite},
    {"cmdSet(2)", RequestKind::ParameterWrite},
    {"cmdSet(3)", RequestKind::ParameterWrite},
    {"cmdSet(4)", RequestKind::ParameterWrite},
    {"cmdReadAdd", RequestKind::Address},
    {"cmdChangeID", RequestKind::Address},
};
constexpr int kRequestCount = int(std::size(kRequests));

// The window in a program directory of its own whose COM1 is a
// pseudo-terminal, so that its requests go out; boxes are not shown.
struct Bench {
    QTemporaryDir directory;
    PtyPair line;
    frmMain* window = nullptr;

    template <typename W>
    W* control(const char* name) const
    {
        W* found = window->findChild<W*>(QString::fromLatin1(name));
        Check(found != nullptr, name);
        return found;
    }
    QString text(const char* name) const { return control<QLineEdit>(name)->text(); }

    // Takes what the window sent, so the line never fills.
    void drainLine()
    {
        QCoreApplication::processEvents();
        line.readAvailable();
    }
};

Bench* bench = nullptr;

void CheckHelpers(std::span<const std::uint8_t> reply, int offset, int first)
{
    const auto byteAt = [reply](long long index) -> int {
        return index >= 0 && index < static_cast<long long>(reply.size()) ? reply[std::size_t(index)] : 0;
    };
    Check(display::ReplyWord(reply, first) == 256 * byteAt(first) + byteAt(first + 1LL),
          "a reply word is its two bytes, 0 for a missing one");

    // One register per two data bytes that both the byte count and the reply hold.
    const std::vector<display::RegisterShown> shown = display::MeasurementRegisters(reply, offset);
    const long long dataBytes = reply.size() < 3 ? 0 : std::min<long long>(reply[2], reply.size() - 3);
    Check(static_cast<long long>(shown.size()) == dataBytes / 2, "registers taken from a reply");
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const long long slot = static_cast<long long>(offset) + static_cast<long long>(k);
        Check(shown[k].position == static_cast<int>(k), "register position");
        Check(shown[k].slot.has_value() == (slot >= 0 && slot < display::kSlotCount), "a slot for 0 to 3 only");
        if (shown[k].slot)
            Check(*shown[k].slot == slot
                      && shown[k].text == display::SlotText(int(slot), display::ReplyWord(reply, int(3 + 2 * k))),
                  "a register's slot and text");
    }

    for (int row = 0; row < 5; ++row) {
        const std::uint16_t value = display::ReplyWord(reply, first);
        const std::string text = param::ParameterText(row, value);
        const std::string digits = row == 0 ? std::to_string(value / 10000) + '.' + std::to_string(10000 + value % 10000).substr(1)
                                            : std::to_string(value);
        Check(text == digits, "parameter text: ten-thousandths in row 0, whole numbers elsewhere");
    }
}

// What the reply step of the request's kind left in the window.
void CheckWindow(const Request& request, std::span<const std::uint8_t> reply, const std::string& startText)
{
    Check(bench->control<ReplyBox>("txtState")->toPlainText().toStdString() == modbus::ReplyText(reply),
          "the reply's hex text is shown");
    Check(bench->window->FrontIndicator() == QStringLiteral("imgConnected"), "the indicator is green after a reply");

    switch (request.kind) {
    case RequestKind::Measurement:
        for (const display::RegisterShown& shown : display::MeasurementRegisters(reply, display::SlotOffset(startText)))
            if (shown.slot) {
                const std::string box = "txtValue(" + std::to_string(*shown.slot) + ")";
                Check(bench->text(box.c_str()).toStdString() == shown.text, "a measured value is shown in its slot");
            }
        break;
    case RequestKind::ParameterRead: {
        const std::string box = "txtsetValue(" + std::to_string(request.row) + ")";
        Check(bench->text(box.c_str()).toStdString() == param::ParameterText(request.row, display::ReplyWord(reply, 3)),
              "a parameter read back is shown in its row");
        break;
    }
    case RequestKind::Address:
        if (reply.size() > 3) {
            const QString address = QString::number(reply[3]);
            Check(bench->text("txtSetID(0)") == address && bench->text("txtStationID") == address,
                  "the address read back becomes the station");
        }
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_reply";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
    SetMessageBoxHandler([](QWidget*, const MessageBoxRequest&) {});

    bench = new Bench;
    Check(bench->directory.isValid() && bench->line.isOpen() && bench->line.link(bench->directory.path(), 1),
          "a pseudo-terminal as COM1");
    QFile settings(bench->directory.filePath(QStringLiteral("comm.set")));
    Check(settings.open(QIODevice::WriteOnly) && settings.write("1,9600\r\n") == 8, "comm.set written");
    settings.close();
    bench->window = new frmMain(bench->directory.path());
    Check(bench->window->SerialControl().PortOpen(), "the window opens COM1 at start-up");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const Request& request = kRequests[input.ConsumeIntegralInRange(0, kRequestCount - 1)];
    const int offset = input.ConsumeIntegral<int>();
    const int first = input.ConsumeIntegral<int>();
    const std::string startText = input.ConsumeRandomLengthString();
    const std::vector<std::uint8_t> replyBytes = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::span<const std::uint8_t> reply(replyBytes);

    // The request goes out with the fields that pass its checks (the reply
    // steps only ever write such texts into them), then the operator types
    // into the start address box before the reply comes.
    for (const char* box : {"txtStartID", "txtSetID(0)", "txtSetID(1)"})
        bench->control<QLineEdit>(box)->setText(QStringLiteral("1"));
    bench->control<QAbstractButton>(request.button)->click();
    Check(bench->window->State().CmdType == request.kind, "the request awaits its kind of reply");
    bench->control<QLineEdit>("txtStartID")->setText(QString::fromStdString(startText));

    bench->window->ReceiveReply(reply);
    CheckWindow(request, reply, bench->control<QLineEdit>("txtStartID")->text().toStdString());
    CheckHelpers(reply, offset, first);
    bench->drainLine();
    return 0;
}
