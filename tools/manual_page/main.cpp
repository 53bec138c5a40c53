// manual_page: a program's manual page made from its --help, so that the two
// cannot drift apart. A program whose help lists commands ("Commands:") gets
// a subsection for each, made from that command's --help. What the help does
// not say (the environment, the files, related pages) comes from a file of
// roff written by hand, appended as it is.
//
//   manual_page PROGRAM SUMMARY DATE VERSION MORE.roff OUTPUT
#include "help_roff.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

QString HelpOf(const QString& program, const QStringList& command)
{
    QProcess process;
    process.start(program, command + QStringList{QStringLiteral("--help")});
    if (!process.waitForFinished() || process.exitCode() != 0) {
        std::fprintf(stderr, "manual_page: %s %s --help failed\n", qPrintable(program), qPrintable(command.join(u' ')));
        std::exit(1);
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "Common options" are the page's OPTIONS.
QString SectionName(const QString& heading)
{
    return heading == QLatin1String("Common options") ? QStringLiteral("OPTIONS") : heading.toUpper();
}

// The synopsis line: the name in bold, then what it takes.
QString SynopsisRoff(const QString& name, const QString& usage)
{
    const QString takes = usage.startsWith(name) ? usage.mid(name.size()).trimmed() : usage;
    return QStringLiteral(".B %1\n%2\n").arg(RoffText(name), RoffText(takes));
}

// A command's subsection; the blocks whose every line the page already
// holds under the same heading (the common options, the exit status) are
// left out.
QString CommandRoff(const QString& program, const QString& name, const QString& command, const HelpText& page)
{
    const HelpText help = ParseHelp(HelpOf(program, {command}));
    const QString called = name + u' ' + command;
    QString roff = QStringLiteral(".SS \"%1\"\n").arg(RoffText(called)) + SynopsisRoff(called, help.usage);
    for (const HelpBlock& block : help.blocks) {
        const bool onThePage = std::any_of(page.blocks.begin(), page.blocks.end(), [&](const HelpBlock& each) {
            return each.heading == block.heading && std::all_of(block.lines.begin(), block.lines.end(), [&](const QString& line) {
                       return each.lines.contains(line);
                   });
        });
        if (onThePage || block.lines.isEmpty())
            continue;
        roff += QStringLiteral(".PP\n");
        if (!block.heading.isEmpty())
            roff += QStringLiteral("\\fI%1:\\fR\n.br\n").arg(RoffText(block.heading));
        roff += BlockRoff(block.lines);
    }
    return roff;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 6) {
        std::fputs("usage: manual_page PROGRAM SUMMARY DATE VERSION MORE.roff OUTPUT\n", stderr);
        return 2;
    }
    const QString& program = arguments[0];
    const QString name = QFileInfo(program).fileName();
    const HelpText help = ParseHelp(HelpOf(program, {}));

    QString roff = QStringLiteral(".\\\" Made from '%1 --help' by manual_page: mend the help, not this page.\n").arg(name);
    roff += QStringLiteral(".TH %1 1 \"%2\" \"luxtool %3\" \"User Commands\"\n")
                .arg(RoffText(name.toUpper()), arguments[2], arguments[3]);
    roff += QStringLiteral(".SH NAME\n%1 \\- %2\n").arg(RoffText(name), RoffText(arguments[1]));
    roff += QStringLiteral(".SH SYNOPSIS\n") + SynopsisRoff(name, help.usage);
    for (const HelpBlock& block : help.blocks) {
        roff += QStringLiteral(".SH %1\n").arg(block.heading.isEmpty() ? QStringLiteral("DESCRIPTION")
                                                                       : RoffText(SectionName(block.heading)));
        roff += BlockRoff(block.lines);
        if (block.heading == QLatin1String("Commands"))
            for (const QString& command : ItemTags(block.lines))
                roff += CommandRoff(program, name, command, help);
    }
    QFile more(arguments[4]);
    QFile output(arguments[5]);
    if (!more.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "manual_page: cannot read %s or write %s\n", qPrintable(arguments[4]), qPrintable(arguments[5]));
        return 1;
    }
    output.write(roff.toUtf8() + more.readAll());
    return 0;
}
