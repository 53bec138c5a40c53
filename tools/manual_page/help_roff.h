#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A program's --help as this project writes it: "Usage: NAME ..." (further
// lines of it indented), then blocks, each under a heading of a few words
// ending in a colon ("Options:", "Exit status:"). The first block, under no
// heading, describes the program.
struct HelpBlock {
    QString heading; // without its colon; empty for the description
    QStringList lines;
};

struct HelpText {
    QString usage; // what follows "Usage: ", its lines joined
    std::vector<HelpBlock> blocks;
};

HelpText ParseHelp(const QString& text);

// The tags of a block's items: the commands of "Commands:", say.
QStringList ItemTags(const QStringList& lines);

// A block's lines as roff: lines at the left margin flowed into paragraphs;
// items ("  --name VALUE   what it does", "  0  success") as tagged
// paragraphs, the items within an item's text nested under it; any other
// indented lines as they stand.
QString BlockRoff(const QStringList& lines);

// Text for roff: backslashes and minus signs escaped, and a leading dot or
// quote kept from being read as a request.
QString RoffText(const QString& text);
