/*
 * Keeps the queue in memory and mirrors additions, deliveries and drops in the file, so that
 * replaying its lines rebuilds the queue. Open takes the lock, replays the file and only then
 * opens it for appending. Readings are handed out from the position handedOut_ and leave from the
 * front once delivered. Handing out is not recorded, so after a restart every reading still queued
 * counts as waiting.
 */
#include "luxctl/mqtt/outbox.h"

#include "luxctl/reading_json.h"

#include <QSaveFile>

#include <algorithm>

namespace {

QByteArray IdText(std::uint64_t id)
{
    return QByteArray::number(static_cast<qulonglong>(id));
}

QByteArray DroppedLine(std::uint64_t dropped)
{
    return "dropped " + QByteArray::number(static_cast<qulonglong>(dropped)) + '\n';
}

QByteArray AddedLine(const Outbox::Entry& entry)
{
    // load() reads line by line and splits at the first space, so the JSON must not hold a line
    // end.
    return '+' + IdText(entry.id) + ' ' + entry.json + '\n';
}

} // namespace

// The limit is at least 1 because add() makes room down to limit_ - 1, which would wrap round to a
// huge number at 0.
Outbox::Outbox(const QString& path, std::size_t limit)
    : file_(path), lock_(path + QStringLiteral(".lock")), limit_(std::max<std::size_t>(limit, 1))
{
}

std::unique_ptr<Outbox> Outbox::Open(const QString& path, std::size_t limit, QString* error)
{
    std::unique_ptr<Outbox> outbox(new Outbox(path, limit));
    const auto cannotWrite = [&path](const QString& reason) {
        return QStringLiteral("cannot write the queue of unsent readings %1 (%2).").arg(path, reason);
    };
    // Two pollers on one queue would send each other's readings.
    if (!outbox->lock_.tryLock(0)) {
        // Only LockFailedError means that somebody else holds the lock; with other errors there is
        // no process to name.
        if (outbox->lock_.error() != QLockFile::LockFailedError) {
            *error = cannotWrite(QStringLiteral("its lock file %1.lock cannot be made").arg(path));
            return nullptr;
        }
        qint64 pid = 0;
        QString host, program;
        outbox->lock_.getLockInfo(&pid, &host, &program);
        *error = QStringLiteral("the queue of unsent readings %1 is in use by process %2 (%3): give each poller its "
                                "own --config or --output.")
                     .arg(path)
                     .arg(pid)
                     .arg(program);
        return nullptr;
    }
    // load() opens and closes the same QFile, so it has to run before the file is opened for
    // appending.
    outbox->load();
    if (!outbox->file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = cannotWrite(outbox->file_.errorString());
        return nullptr;
    }
    // Closed by a line end, the fragment would be read at the next start as
    // a line of its own ("-1" cut from "-10" delivering reading 1): it goes.
    if (outbox->wholeLinesEnd_ >= 0)
        outbox->file_.resize(outbox->wholeLinesEnd_);
    outbox->dropBeyond(outbox->limit_); // the limit was lowered since
    outbox->compactIfWorthIt();
    return outbox;
}

void Outbox::load()
{
    // A missing file is the normal first start and leaves the queue empty; a file that cannot be
    // written is reported by Open.
    if (!file_.open(QIODevice::ReadOnly))
        return;
    while (!file_.atEnd()) {
        const qint64 lineStart = file_.pos();
        QByteArray line = file_.readLine();
        if (!line.endsWith('\n')) { // cut by a crash: a fragment would read as another number
            wholeLinesEnd_ = lineStart;
            break;
        }
        line = line.trimmed();
        if (line.startsWith("dropped ")) {
            // The count is set, not added to, because this line sums up the drops before a
            // rewrite: "dropped 5" followed by two "x" lines gives 7.
            dropped_ = line.mid(8).toULongLong();
            continue;
        }
        const qsizetype space = line.indexOf(' ');
        bool ok = false;
        // The id lies between the mark and the space: "+12 {...}" gives 12, and "-12", having no
        // space, is read to its end.
        const std::uint64_t id = line.mid(1, space < 0 ? -1 : space - 1).toULongLong(&ok);
        if (!ok)
            continue;
        // Lines of finished readings count too, so an id is not given out again while its line is
        // still in the file.
        nextId_ = std::max(nextId_, id + 1);
        if (line.startsWith('+') && space > 0) {
            const QByteArray json = line.mid(space + 1);
            if (const auto reading = ReadingFromJson(json))
                entries_.push_back({{id, *reading, json}});
        } else if (line.startsWith('-') || line.startsWith('x')) {
            const auto slot = find(id);
            if (slot != entries_.end())
                entries_.erase(slot);
            dropped_ += line.startsWith('x');
            ++finishedLines_;
        }
    }
    file_.close();
}

void Outbox::dropBeyond(std::size_t size)
{
    // Handed-out readings are never dropped, so the queue may stay above `size` when that many are
    // on the wire.
    while (entries_.size() > size && handedOut_ < entries_.size()) {
        const auto oldestWaiting = entries_.begin() + static_cast<std::ptrdiff_t>(handedOut_);
        // The line is written before the erase, which invalidates the iterator that the id is read
        // from.
        append('x' + IdText(oldestWaiting->entry.id) + '\n');
        entries_.erase(oldestWaiting);
        ++dropped_;
    }
}

void Outbox::add(const Reading& reading)
{
    // Room is made first: at a limit of 100 with 100 queued, the oldest waiting reading goes and
    // the new one makes 100 again.
    dropBeyond(limit_ - 1);
    const Entry entry{nextId_++, reading, ReadingJson(reading)};
    append(AddedLine(entry));
    entries_.push_back({entry});
}

const Outbox::Entry* Outbox::nextWaiting() const
{
    return handedOut_ < entries_.size() ? &entries_[handedOut_].entry : nullptr;
}

void Outbox::markHandedOut()
{
    handedOut_ = std::min(handedOut_ + 1, entries_.size());
}

void Outbox::delivered(std::uint64_t id)
{
    const auto slot = find(id);
    // An unknown id, a repeated acknowledgement or one for a reading not handed out changes
    // nothing, which keeps handedOut_ right.
    if (slot == entries_.end() || slot->delivered
        || slot - entries_.begin() >= static_cast<std::ptrdiff_t>(handedOut_))
        return;
    slot->delivered = true;
    append('-' + IdText(id) + '\n');
    // Acknowledgements come in order; should one overtake another, the
    // earlier reading still leaves first, so the queue keeps its order.
    while (!entries_.empty() && entries_.front().delivered) {
        // With 1, 2 and 3 handed out, delivering 2 only marks it; delivering 1 then removes both,
        // and handedOut_ falls from 3 to 1.
        entries_.pop_front();
        --handedOut_;
    }
    compactIfWorthIt();
}

std::deque<Outbox::Slot>::iterator Outbox::find(std::uint64_t id)
{
    // The binary search relies on ids rising from front to back, which adding at the back and
    // erasing preserve.
    const auto slot = std::lower_bound(entries_.begin(), entries_.end(), id,
                                       [](const Slot& each, std::uint64_t wanted) { return each.entry.id < wanted; });
    return slot != entries_.end() && slot->entry.id == id ? slot : entries_.end();
}

void Outbox::append(const QByteArray& line)
{
    // Written through at once: a poller killed right after still has it.
    if (line.startsWith('-') || line.startsWith('x'))
        ++finishedLines_;
    file_.write(line);
    file_.flush();
}

void Outbox::compactIfWorthIt()
{
    if (finishedLines_ == 0)
        return;
    if (entries_.empty()) { // the usual case while the broker is up: cheap
        file_.resize(0);
        finishedLines_ = 0;
        // Emptying the file also removed the count of drops, so it is written back.
        if (dropped_ > 0)
            append(DroppedLine(dropped_));
        return;
    }
    // The extra 64 keeps a short queue from being rewritten at every delivery: with 10 entries the
    // rewrite comes at 74 finished lines.
    if (finishedLines_ < entries_.size() + 64)
        return;
    // QSaveFile writes beside the old file and replaces it on commit, so a failure before that
    // leaves the old lines in place and a later call tries again.
    QSaveFile rewritten(file_.fileName());
    if (!rewritten.open(QIODevice::WriteOnly))
        return;
    rewritten.write(DroppedLine(dropped_));
    for (const Slot& slot : entries_)
        if (!slot.delivered)
            rewritten.write(AddedLine(slot.entry));
    if (!rewritten.commit())
        return;
    // The open handle still belongs to the replaced file; without reopening, later lines would not
    // reach the new one.
    file_.close();
    file_.open(QIODevice::WriteOnly | QIODevice::Append);
    finishedLines_ = 0;
}
