// Inputs on which the fuzz targets found a fault. Each is handled as its
// reader promises; in the sanitizer build any undefined behaviour on the way
// ends the test.
#include "protocol/display_text.h"
#include "protocol/number_text.h"

#include <QTest>

#include <array>
#include <climits>
#include <cstdint>
#include <optional>

class TestFuzzFindings : public QObject {
    Q_OBJECT

private slots:
    // An exponent at the limit of its integer type, with a mantissa whose
    // order pushes the sum past it.
    void exponentsAtTheLimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isNumber"); // else too large
        QTest::newRow("huge, tens") << QByteArray("45.1e9223372036854775807") << false;
        QTest::newRow("huge, found as") << QByteArray("045.1e9223372036854775807") << false;
        QTest::newRow("tiny, thousandths") << QByteArray("0.001e-9223372036854775807") << true;
    }

    void exponentsAtTheLimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, isNumber);
        const std::string_view view(text.constData(), std::size_t(text.size()));
        const std::optional<double> number = numtext::ParseNumber(view);
        QCOMPARE(number.has_value(), isNumber);
        if (number)
            QCOMPARE(*number, 0.0);
        QCOMPARE(numtext::ToSingle(view).has_value(), isNumber);
    }

    // Indices at the ends of int: the bytes there are missing and count as 0.
    void replyWordAtTheEndsOfTheIndexRange()
    {
        const std::array<std::uint8_t, 2> reply{0x12, 0x34};
        QCOMPARE(display::ReplyWord(reply, INT_MAX), std::uint16_t(0));
        QCOMPARE(display::ReplyWord(reply, INT_MIN), std::uint16_t(0));
        QCOMPARE(display::ReplyWord(reply, -1), std::uint16_t(0x12));
    }
};

QTEST_APPLESS_MAIN(TestFuzzFindings)
#include "test_fuzz_findings.moc"
