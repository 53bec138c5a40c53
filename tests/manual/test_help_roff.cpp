// A help text as the manual pages are made from it: its usage and blocks,
// and each kind of line as roff.
#include "help_roff.h"

#include <QTest>

class TestHelpRoff : public QObject {
    Q_OBJECT

private slots:
    void helpSplitsIntoUsageAndBlocks()
    {
        // The usage runs over two lines and ends at the first line that is not indented, with no
        // blank line needed. Its parts come out joined by one space, without the "Usage: " in
        // front.
        const HelpText help = ParseHelp(QStringLiteral("Usage: luxctl poll [--period MS]\n"
                                                       "       [--count N]\n"
                                                       "Sends the query.\n"
                                                       "Reads the rows, as in the window's panel:\n"
                                                       "\n"
                                                       "Options:\n"
                                                       "  --count N   stop after N readings\n"
                                                       "\n"
                                                       "Exit status:\n"
                                                       "  0  success\n"));
        QCOMPARE(help.usage, QStringLiteral("luxctl poll [--period MS] [--count N]"));
        QCOMPARE(help.blocks.size(), std::size_t(3));
        // A sentence ending in a colon is no heading.
        QCOMPARE(help.blocks[0].lines, (QStringList{"Sends the query.", "Reads the rows, as in the window's panel:"}));
        // A heading loses its colon and is kept apart from the block's lines, which keep their
        // indentation, as the next check shows with "  0  success".
        QCOMPARE(help.blocks[1].heading, QStringLiteral("Options"));
        QCOMPARE(help.blocks[2].lines, QStringList{"  0  success"});
        // The tag holds a single space itself, so it is the wider gap after "N" that ends it.
        QCOMPARE(ItemTags(help.blocks[1].lines), QStringList{"--count N"});
    }

    void linesBecomeRoff_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("roff");
        // roff reads a dot or an apostrophe at the start of a line as a request, so \& goes before
        // it. The empty line turns into .PP, and hyphens and backslashes are escaped wherever they
        // stand.
        QTest::newRow("paragraphs, escaped") << QStringList{".a dot", "a-b \\ c", "", "'quoted'"}
                                             << "\\&.a dot\na\\-b \\e c\n.PP\n\\&'quoted'\n";
        QTest::newRow("an option and its lines")
            << QStringList{"  --port P   the port:", "             a number", "  --help     show this"}
            << ".TP\n\\fB\\-\\-port\\fR \\fIP\\fR\nthe port:\na number\n.TP\n\\fB\\-\\-help\\fR\nshow this\n";
        QTest::newRow("a tag on a line of its own") << QStringList{"  --log FILE", "       append to FILE"}
                                                    << ".TP\n\\fB\\-\\-log\\fR \\fIFILE\\fR\nappend to FILE\n";
        // Columns decide the nesting. The text of --fault starts at column 14 and noreply at 6, so
        // noreply opens an inner list in .RS. "stay silent" at 16 lines up with noreply's text and
        // belongs to it. "then more" is back at 14, so .RE closes the inner list and .IP goes on
        // with the outer item.
        QTest::newRow("items nested in an item's text, and the text going on")
            << QStringList{"  --fault K   spoil:", "      noreply   send nothing", "                stay silent",
                           "              then more"}
            << ".TP\n\\fB\\-\\-fault\\fR \\fIK\\fR\nspoil:\n.RS\n.TP\n\\fBnoreply\\fR\nsend nothing\nstay silent\n"
               ".RE\n.IP\nthen more\n";
        // The indent both lines share is dropped and only the extra two spaces before --count
        // stay. Without .nf roff would fill the two lines into one.
        QTest::newRow("indented lines as they stand, then a paragraph")
            << QStringList{"  luxctl read", "    --count 2", "After."}
            << ".RS\n.nf\nluxctl read\n  \\-\\-count 2\n.fi\n.RE\n.PP\nAfter.\n";
        QTest::newRow("an exit status list") << QStringList{"  0  success", "  2  bad usage or", "     a refused value"}
                                             << ".TP\n\\fB0\\fR\nsuccess\n.TP\n\\fB2\\fR\nbad usage or\na refused value\n";
    }

    void linesBecomeRoff()
    {
        QFETCH(QStringList, lines);
        QTEST(BlockRoff(lines), "roff");
    }
};

QTEST_GUILESS_MAIN(TestHelpRoff)
#include "test_help_roff.moc"
