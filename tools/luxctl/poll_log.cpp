#include "luxctl/poll_log.h"

#include "luxctl/failure.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray Path(const QString& name) { return QFile::encodeName(name); }

// The file name the pattern gives for the local time at `seconds` since the epoch.
QString NameAt(const QString& pattern, std::time_t seconds)
{
    if (!pattern.contains(u'%'))
        return pattern;
    std::tm local{};
    localtime_r(&seconds, &local);
    char name[PATH_MAX];
    const std::size_t length = std::strftime(name, sizeof name, Path(pattern).constData(), &local);
    return QFile::decodeName(QByteArray(name, qsizetype(length)));
}

const char* FormatName(Format format)
{
    switch (format) {
    case Format::Text: return "text";
    case Format::Csv: return "CSV";
    case Format::Json: return "JSON lines";
    }
    return "";
}

// Whether a log's first line is one of the format: CSV's header, else a reading.
bool FirstLineFits(int fd, Format format)
{
    QByteArray line(4096, '\0'); // far longer than any reading
    line.resize(std::max<ssize_t>(pread(fd, line.data(), std::size_t(line.size()), 0), 0));
    if (const qsizetype end = line.indexOf('\n'); end >= 0)
        line.truncate(end);
    if (format == Format::Csv)
        return line == kCsvHeader;
    return IsReadingLine(format, QString::fromUtf8(line));
}

// Where the last whole line of the file ends: after its last line end, or 0
// when it has none.
off_t EndOfWholeLines(int fd, off_t size)
{
    char block[4096];
    for (off_t end = size; end > 0;) {
        const off_t start = std::max<off_t>(end - off_t(sizeof block), 0);
        const ssize_t n = pread(fd, block, std::size_t(end - start), start);
        if (n <= 0)
            return 0;
        for (ssize_t k = n - 1; k >= 0; --k)
            if (block[k] == '\n')
                return start + k + 1;
        end = start;
    }
    return 0;
}

// Appends one row, after the header when the file is empty. A last line a
// crash cut short is taken back first (*takenBack its bytes), and so is a row
// that does not fit whole, so that the file holds whole lines only; a file of
// one line without its line end gets that end, since its first line was found
// whole (the header, or a reading). 0, or the errno it failed with.
int AppendRow(int fd, Format format, const QByteArray& row, off_t* takenBack)
{
    struct stat file {};
    if (fstat(fd, &file) != 0)
        return errno;
    off_t size = file.st_size;
    QByteArray bytes;
    char last = '\n';
    if (size == 0 && S_ISREG(file.st_mode) && format == Format::Csv)
        bytes = QByteArray(kCsvHeader) + '\n';
    else if (size > 0 && pread(fd, &last, 1, size - 1) == 1 && last != '\n') {
        const off_t whole = EndOfWholeLines(fd, size);
        if (whole > 0 && ftruncate(fd, whole) == 0) {
            *takenBack = size - whole;
            size = whole;
        } else {
            bytes = "\n";
        }
    }
    bytes += row + '\n';
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n < 0) {
            const int error = errno;
            // Should this fail too, the next row takes back what is left.
            [[maybe_unused]] const int takenBackNow = written > 0 ? ftruncate(fd, size) : 0;
            return error;
        }
        written += n;
    }
    return 0;
}

// Whether the name still leads to the open file: it was not removed, nor
// moved away with another made in its place.
bool StillNamed(int fd, const QString& name)
{
    struct stat atName {};
    struct stat open {};
    return stat(Path(name).constData(), &atName) == 0 && fstat(fd, &open) == 0 && atName.st_dev == open.st_dev
           && atName.st_ino == open.st_ino;
}

} // namespace

PollLog::PollLog(const QString& pattern, Format format, Notice notice)
    : pattern_(pattern), format_(format), notice_(std::move(notice))
{
    bool notALog = false;
    const QString problem = open(NameAt(pattern_, std::time(nullptr)), &notALog);
    if (notALog)
        throw Failure{kBadUsage, QStringLiteral("%1 is not a %2 log of readings (its first line is not %3); give "
                                                "--output (log = in a settings file) another file, or move this "
                                                "one away.")
                                     .arg(name_, QLatin1String(FormatName(format_)),
                                          format_ == Format::Csv ? QStringLiteral("\"%1\"").arg(kCsvHeader)
                                                                 : QStringLiteral("a reading"))};
    record(problem);
}

PollLog::~PollLog() { close(); }

void PollLog::take(const Reading& reading)
{
    const QString name = NameAt(pattern_, std::time_t(reading.time.msSinceEpoch / 1000));
    QString problem;
    if (fd_ < 0 || name != name_ || !StillNamed(fd_, name_))
        problem = open(name, nullptr);
    if (problem.isEmpty()) {
        off_t takenBack = 0;
        if (const int error = AppendRow(fd_, format_, ReadingLine(format_, reading).toUtf8(), &takenBack))
            problem = ErrorText(error);
        if (takenBack > 0)
            notice_(QStringLiteral("the log %1 ended in a line cut short (%2 bytes), which was taken out so "
                                   "that the log holds whole lines only.")
                        .arg(name_)
                        .arg(qlonglong(takenBack)));
    }
    if (!problem.isEmpty())
        ++unwritten_;
    record(problem);
}

void PollLog::reopen() { close(); }

bool PollLog::rotates() const { return pattern_.contains(u'%'); }

QString PollLog::state() const { return failing() ? QStringLiteral("log failing: ") + problem_ : QString(); }

QString PollLog::summary() const
{
    if (unwritten_ == 0)
        return {};
    QString text = QStringLiteral("%1 row%2 not written to the log").arg(unwritten_).arg(unwritten_ == 1 ? "" : "s");
    return failing() ? text + QStringLiteral(" (%1)").arg(state()) : text;
}

// Opens name for appending, once its first line shows it is a log of the
// format: the problem when it cannot be, else empty.
QString PollLog::open(const QString& name, bool* notALog)
{
    close();
    name_ = name;
    const int fd = ::open(Path(name).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return ErrorText(errno);
    struct stat file {};
    fstat(fd, &file);
    if (S_ISREG(file.st_mode) && file.st_size > 0 && !FirstLineFits(fd, format_)) {
        ::close(fd);
        if (notALog)
            *notALog = true;
        return QStringLiteral("not a %1 log of readings").arg(QLatin1String(FormatName(format_)));
    }
    // A pipe or a terminal has no size to tell whether its header was written.
    if (!S_ISREG(file.st_mode) && format_ == Format::Csv) {
        const QByteArray header = QByteArray(kCsvHeader) + '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, header.constData(), std::size_t(header.size()));
    }
    fd_ = fd;
    return {};
}

void PollLog::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void PollLog::record(const QString& problem)
{
    if (problem == problem_)
        return;
    if (problem_.isEmpty())
        notice_(QStringLiteral("cannot write the log %1 (%2); the poll goes on without it, and the log resumes by "
                               "itself once it can be written.")
                    .arg(name_, problem));
    else if (problem.isEmpty())
        notice_(QStringLiteral("the log %1 is written again.").arg(name_));
    problem_ = problem;
}
