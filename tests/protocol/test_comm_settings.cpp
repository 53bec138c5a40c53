/*
 * Checks the text form of the serial settings, a port number and a rate separated by a comma and
 * closed by CR LF, in both directions. Formatting is compared byte by byte and then read back, and
 * a table of well-formed and damaged contents goes through the reader. The table fixes that a bad
 * field becomes 0 on its own, without spoiling the other one or raising an error.
 */
#include "protocol/comm_settings.h"

#include <QTest>

namespace {

// Only borrows the bytes, so the array must outlive the view. The explicit size keeps zero bytes
// inside the contents.
std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

} // namespace

class TestCommSettings : public QObject {
    Q_OBJECT

private slots:
    void format()
    {
        // The hex spells "3,9600" and CR LF.
        QCOMPARE(QByteArray::fromStdString(commset::FormatCommSet(3, 9600)), QByteArray::fromHex("332C393630300D0A"));
        QCOMPARE(QByteArray::fromStdString(commset::FormatCommSet(5, 19200)), QByteArray::fromHex("352C31393230300D0A"));
    }

    void formatReadsBack()
    {
        // 32767 is the largest rate 16 bits can hold.
        for (auto [num, rate] : {std::pair<std::int16_t, std::int16_t>{16, 4800}, {0, 32767}}) {
            const commset::CommSetValues values = commset::ReadCommSet(commset::FormatCommSet(num, rate));
            QCOMPARE(values.CommNum, num);
            QCOMPARE(values.CommRate, rate);
        }
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("commNum");
        QTest::addColumn<int>("commRate");
        // A line end may stand for the comma, so in "3\r\n\r\n9600" the second field is the empty
        // line and the rate is 0. 38400 does not fit 16 bits and gives 0, not the wrapped -27136.
        const struct {
            const char* name;
            QByteArray contents;
            int commNum, commRate;
        } cases[] = {
            {"as written", "3,9600\r\n", 3, 9600},
            {"no line end", "3,1200", 3, 1200},
            {"rate 0", "3,0\r\n", 3, 0},
            {"blanks", " 3 ,\t9600 \r\n", 3, 9600},
            {"signs", "+3,-1\r\n", 3, -1},
            {"CR LF for comma", "3\r\n9600\r\n", 3, 9600},
            {"LF for comma", "3\n9600\n", 3, 9600},
            {"CR for comma", "3\r9600", 3, 9600},
            {"later lines ignored", "3,9600\r\n7,4800\r\n", 3, 9600},
            {"empty second line", "3\r\n\r\n9600\r\n", 3, 0},
            {"16-bit extremes", "-32768,32767", -32768, 32767},
            {"rate above 32767", "3,38400\r\n", 3, 0},
            {"port above 32767", "65536,9600\r\n", 0, 9600},
            {"port not a number", "abc,9600\r\n", 0, 9600},
            {"port with fraction", "3.5,9600\r\n", 0, 9600},
            {"two signs", "+-3,9600", 0, 9600},
            {"rate with trailing text", "3,9600abc\r\n", 3, 0},
            {"rate followed by a comma", "3,9600,N,8,1\r\n", 3, 0},
            {"port only", "3", 3, 0},
            {"empty", "", 0, 0},
            {"binary garbage", QByteArray("\x00\xFF,\x80\x00", 5), 0, 0},
        };
        for (const auto& c : cases)
            QTest::newRow(c.name) << c.contents << c.commNum << c.commRate;
    }

    void read()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, commNum);
        QFETCH(int, commRate);
        const commset::CommSetValues values = commset::ReadCommSet(view(contents));
        QCOMPARE(int(values.CommNum), commNum);
        QCOMPARE(int(values.CommRate), commRate);
    }
};

QTEST_APPLESS_MAIN(TestCommSettings)
#include "test_comm_settings.moc"
