/*
 * Splits help text into a usage line and headed blocks, and turns a block's lines into roff.
 * Layout alone decides what a line is: its indent, and a gap of two or more spaces between a tag
 * and its text. BlockWriter passes over the lines once, appending to one string, while its mode
 * and nesting flag record which roff requests are still open and must be closed.
 */
#include "help_roff.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

int IndentOf(const QString& line)
{
    int indent = 0;
    while (indent < line.size() && line[indent] == u' ')
        ++indent;
    return indent;
}

// A heading: a few words at the left margin and a colon.
bool IsHeading(const QString& line)
{
    // Counts spaces, not words: fewer than three of them allow up to three words, so "Exit
    // status:" with one space passes.
    constexpr int kMostWords = 3;
    return !line.isEmpty() && line[0] != u' ' && line.endsWith(u':') && line.count(u' ') < kMostWords;
}

// "  --port P     the port": the tag "--port P", its text, and the column
// where the text starts (where the lines that go on with it are indented).
struct ItemLine {
    QString tag;
    QString text;
    int textColumn = 0;
};

std::optional<ItemLine> SplitItem(const QString& line)
{
    // Words within a tag are one space apart, so the first wider gap ends it. "  --port P     the
    // port" gives the tag "--port P" and text at column 15, counted from 0.
    static const QRegularExpression kItem(QStringLiteral("^ +(\\S+(?: \\S+)*) {2,}(\\S.*)$"));
    const QRegularExpressionMatch match = kItem.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return ItemLine{match.captured(1), match.captured(2), int(match.capturedStart(2))};
}

// An item's tag: an option's names bold and its values italic, any other tag
// bold.
QString TagRoff(const QString& tag)
{
    if (!tag.startsWith(u'-'))
        return QStringLiteral("\\fB%1\\fR").arg(RoffText(tag));
    QStringList words;
    for (QString word : tag.split(u' ')) {
        // The comma is set aside so that it stays outside the font change: "-p, --port P" becomes
        // \fB\-p\fR, \fB\-\-port\fR \fIP\fR.
        const bool comma = word.endsWith(u',');
        if (comma)
            word.chop(1);
        const QString font = word.startsWith(u'-') ? QStringLiteral("B") : QStringLiteral("I");
        words << QStringLiteral("\\f%1%2\\fR%3").arg(font, RoffText(word), comma ? QStringLiteral(",") : QString());
    }
    return words.join(u' ');
}

// Walks a block's lines, keeping track of what is open: a list of items
// (and one nested in an item's text), or lines kept as they stand.
class BlockWriter {
public:
    explicit BlockWriter(const QStringList& lines) : lines_(lines) {}

    QString roff()
    {
        for (index_ = 0; index_ < lines_.size(); ++index_)
            take(lines_[index_]);
        // The last line may leave a list or kept lines open.
        close();
        return roff_;
    }

private:
    enum class Mode { Text, Items, AsTheyStand };

    // The order of the tests matters: in a list the deepest column is tried first, since a line
    // that reaches it would also pass the shallower tests.
    void take(const QString& line)
    {
        const int indent = IndentOf(line);
        if (line.trimmed().isEmpty()) {
            close();
            paragraphDue_ = true;
        } else if (indent == 0) {
            text(line);
        } else if (mode_ == Mode::AsTheyStand) {
            // Only the first kept line's indent is cut. With 4 kept, a line indented by 6 keeps 2
            // spaces, and one indented by 2 loses just those.
            roff_ += RoffText(line.mid(std::min(indent, keptIndent_))) + u'\n';
        } else if (mode_ == Mode::Items && nested_ && indent >= nestedColumn_) {
            roff_ += RoffText(line.trimmed()) + u'\n';
        } else if (mode_ == Mode::Items && indent >= textColumn_) {
            // Back at the outer item's text: .RE ends the nested list and .IP resumes the indented
            // paragraph under the outer tag.
            if (std::exchange(nested_, false))
                roff_ += QStringLiteral(".RE\n.IP\n");
            roff_ += RoffText(line.trimmed()) + u'\n';
        } else if (mode_ == Mode::Items && indent > itemIndent_) {
            if (!std::exchange(nested_, true))
                roff_ += QStringLiteral(".RS\n");
            nestedColumn_ = item(line);
        } else if (SplitItem(line) || (line.trimmed().startsWith(u'-') && !line.trimmed().contains(QStringLiteral("  ")))) {
            // Within a list, this is reached only at the item column or left of it, so the line is
            // a new outer item and the list stays open.
            closeNested();
            if (mode_ != Mode::Items)
                close();
            mode_ = Mode::Items;
            itemIndent_ = indent;
            textColumn_ = item(line);
        } else {
            close();
            mode_ = Mode::AsTheyStand;
            keptIndent_ = indent;
            roff_ += QStringLiteral(".RS\n.nf\n") + RoffText(line.mid(indent)) + u'\n';
        }
    }

    // Starts a tagged paragraph: the column its text goes on at.
    int item(const QString& line)
    {
        roff_ += QStringLiteral(".TP\n");
        if (const std::optional<ItemLine> split = SplitItem(line)) {
            roff_ += TagRoff(split->tag) + u'\n' + RoffText(split->text) + u'\n';
            return split->textColumn;
        }
        // A tag on a line of its own: its text follows on the next.
        roff_ += TagRoff(line.trimmed()) + u'\n';
        // Past the last line, value() gives an empty string of indent 0. A tag at 2 followed by a
        // line at 8 returns 8; with nothing deeper next, it returns 3.
        const QString next = lines_.value(index_ + 1);
        return IndentOf(next) > IndentOf(line) ? IndentOf(next) : IndentOf(line) + 1;
    }

    void text(const QString& line)
    {
        close();
        // A block never opens with .PP; lines that follow each other directly flow into one
        // paragraph.
        if (std::exchange(paragraphDue_, false) && !roff_.isEmpty())
            roff_ += QStringLiteral(".PP\n");
        roff_ += RoffText(line) + u'\n';
    }

    void closeNested()
    {
        if (std::exchange(nested_, false))
            roff_ += QStringLiteral(".RE\n");
    }

    void close()
    {
        // The nested list has to end before the mode is reset, as nesting exists only inside a
        // list.
        closeNested();
        if (mode_ == Mode::AsTheyStand)
            roff_ += QStringLiteral(".fi\n.RE\n");
        // Text after a list or kept lines needs .PP to return to the margin, even without a blank
        // line between.
        if (mode_ != Mode::Text)
            paragraphDue_ = true;
        mode_ = Mode::Text;
    }

    // Borrowed: the caller's list must outlive the writer.
    const QStringList& lines_;
    qsizetype index_ = 0;
    QString roff_;
    Mode mode_ = Mode::Text;
    bool paragraphDue_ = false;
    bool nested_ = false;
    int itemIndent_ = 0;
    int textColumn_ = 0;
    int nestedColumn_ = 0;
    int keptIndent_ = 0;
};

} // namespace

HelpText ParseHelp(const QString& text)
{
    HelpText help;
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString usage = QStringLiteral("Usage: ");
    qsizetype index = 0;
    if (!lines.isEmpty() && lines.first().startsWith(usage)) {
        help.usage = lines.first().mid(usage.size());
        for (index = 1; index < lines.size() && lines[index].startsWith(u' '); ++index)
            help.usage += u' ' + lines[index].trimmed();
    }
    // The unheaded block always exists, even if empty, so back() below has something to return.
    help.blocks.push_back({});
    for (; index < lines.size(); ++index) {
        if (IsHeading(lines[index]))
            help.blocks.push_back({lines[index].chopped(1), {}});
        else
            help.blocks.back().lines << lines[index];
    }
    for (HelpBlock& block : help.blocks) { // the blank lines between blocks belong to none
        while (!block.lines.isEmpty() && block.lines.first().trimmed().isEmpty())
            block.lines.removeFirst();
        while (!block.lines.isEmpty() && block.lines.last().trimmed().isEmpty())
            block.lines.removeLast();
    }
    return help;
}

QStringList ItemTags(const QStringList& lines)
{
    // Only items at indent 2 that have text on the same line count, which leaves out nested ones.
    QStringList tags;
    for (const QString& line : lines)
        if (const std::optional<ItemLine> item = SplitItem(line); item && IndentOf(line) == 2)
            tags << item->tag;
    return tags;
}

QString BlockRoff(const QStringList& lines)
{
    return BlockWriter(lines).roff();
}

QString RoffText(const QString& text)
{
    QString roff = text;
    // Backslashes go first, or those added for the minus signs would be escaped again: "a\b-c"
    // becomes "a\eb\-c".
    roff.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    if (roff.startsWith(u'.') || roff.startsWith(u'\''))
        roff.prepend(QStringLiteral("\\&"));
    return roff;
}
