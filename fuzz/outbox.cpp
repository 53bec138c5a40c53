// The queue of readings for the broker, started on any file an earlier run
// (or a crash, a full disk, an editor) left: it opens, keeps within its
// bound, and a reading added then is still there, the newest, after the
// next start, with no dropped reading forgotten.
//
// Input: the bound (first byte, 1 to 32), then the file's bytes.
#include "check.h"
#include "input_file.h"

#include "luxctl/mqtt/outbox.h"
#include "luxctl/reading_json.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<Outbox> OpenQueue(const QString& path, std::size_t limit)
{
    QString error;
    std::unique_ptr<Outbox> outbox = Outbox::Open(path, limit, &error);
    Check(outbox != nullptr, "any file the queue finds opens");
    Check(outbox->size() <= limit, "the queue keeps within its bound");
    return outbox;
}

// The newest reading waiting, handing out every one before it.
const Outbox::Entry* Newest(Outbox& outbox)
{
    const Outbox::Entry* newest = nullptr;
    while (const Outbox::Entry* next = outbox.nextWaiting()) {
        newest = next;
        outbox.markHandedOut();
    }
    return newest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t limit = 1 + data[0] % 32;
    const QString path = WriteInputFile(QStringLiteral("queue"), data + 1, size - 1);

    const Reading reading{ReadingTime{1798718400000, 3600}, 7, Reading::Status::Good, 523};
    std::uint64_t dropped = 0;
    {
        const std::unique_ptr<Outbox> outbox = OpenQueue(path, limit);
        outbox->add(reading);
        Check(outbox->size() <= limit, "a reading added keeps the queue within its bound");
        dropped = outbox->dropped();
    }
    const std::unique_ptr<Outbox> again = OpenQueue(path, limit);
    Check(again->dropped() >= dropped, "the count of dropped readings survives a start");
    const Outbox::Entry* newest = Newest(*again);
    Check(newest != nullptr && newest->json == ReadingJson(reading),
          "the reading added last is the newest after the next start");
    return 0;
}
