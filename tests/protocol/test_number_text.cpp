/*
 * Checks how typed text becomes a number and how that number becomes a whole value or a byte.
 * Parsing comes first, because the byte, float and whole-part conversions all take text and must
 * fail on the same bad input. Two ways of dropping the fraction are kept apart throughout:
 * WholePart goes down to the next lower integer, and RoundHalfEven goes to the nearest one, with
 * ties to the even neighbour. The last test switches the process locale and puts it back before it
 * checks anything.
 */
#include "protocol/number_text.h"

#include <QTest>

#include <clocale>
#include <string>

namespace {

// The view copies nothing, so the byte array has to outlive it. Here it is a fetched local that
// lasts for the whole test.
std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// -1 stands for a conversion that fails.
int orNone(const std::optional<std::uint8_t>& byte) { return byte ? int(*byte) : -1; }

} // namespace

class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void parseNumber_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        // Spaces and tabs around a number are accepted, but a newline is not. A value too small
        // for a double becomes 0, while one too large is refused, as are hex, inf, nan and a
        // comma. The ideographic stop is written as two literals because a hex escape would
        // otherwise take the 5 as one more digit.
        const struct {
            const char* text;
            bool isNumber;
            double value;
        } cases[] = {
            {"12", true, 12},          {" 12 ", true, 12},       {"\t12\t", true, 12},
            {"+5", true, 5},           {"-5", true, -5},         {".5", true, 0.5},
            {"5.", true, 5},           {"-.5", true, -0.5},      {"1e3", true, 1000},
            {"1E-2", true, 0.01},      {"2.5e+1", true, 25},     {"007", true, 7},
            {"1e-400", true, 0},       {"-0.05e-400", true, 0},
            {"", false, 0},            {"   ", false, 0},        {"abc", false, 0},
            {"1,000", false, 0},       {"1,5", false, 0},        {"0x10", false, 0},
            {"inf", false, 0},         {"-inf", false, 0},       {"nan", false, 0},
            {"1e400", false, 0},       {"-1e400", false, 0},     {"12abc", false, 0},
            {"1 2", false, 0},         {"+-5", false, 0},        {"- 5", false, 0},
            {".", false, 0},           {"1e", false, 0},         {"1e+", false, 0},
            {"e5", false, 0},          {"5\n", false, 0},
            {"\xE3\x80\x82" "5", false, 0}, // ideographic full stop
            {"\xEF\xBC\x95", false, 0},     // full-width digit five
        };
        for (const auto& c : cases)
            QTest::newRow(c.text) << QByteArray(c.text) << c.isNumber << c.value;
    }

    void parseNumber()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const std::optional<double> number = numtext::ParseNumber(view(text));
        QCOMPARE(number.has_value(), isNumber);
        // Refused rows carry a filler 0 that must not be compared, since the optional is empty.
        if (isNumber)
            QCOMPARE(*number, value);
    }

    void toSingle()
    {
        // Comparing optionals is exact, not fuzzy, so the result has to be the very float the
        // literal gives.
        QCOMPARE(numtext::ToSingle(" 1.2345"), std::optional<float>(1.2345f));
        QCOMPARE(numtext::ToSingle("-3.4e38"), std::optional<float>(-3.4e38f));
        // Too small for a float, so it becomes 0 rather than failing, as the double parser does
        // with 1e-400.
        QCOMPARE(numtext::ToSingle("1e-50"), std::optional<float>(0.0f));
        QVERIFY(!numtext::ToSingle("1e39")); // a double, but too large for a float
        QVERIFY(!numtext::ToSingle("abc"));
    }

    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("whole");
        QTest::addColumn<double>("halfEven");
        // The pairs tell the two rules apart: 2.5 gives 2 both ways but 3.5 gives 3 and 4, and
        // -0.5 gives -1 and 0. Cutting toward zero would turn -2.5 into -2 instead of the expected
        // -3.
        const struct {
            double value, whole, halfEven;
        } cases[] = {
            {2.5, 2, 2},     {3.5, 3, 4},     {-2.5, -3, -2},  {-3.5, -4, -4},  {0.5, 0, 0},
            {-0.5, -1, 0},   {2.9, 2, 3},     {7.9, 7, 8},     {49.9, 49, 50},  {50.5, 50, 50},
            {-1, -1, -1},    {2.49999, 2, 2}, {60000.6, 60000, 60001},
            {4503599627370495.5, 4503599627370495, 4503599627370496}, // largest tie a double holds
        };
        for (const auto& c : cases)
            QTest::newRow(QByteArray::number(c.value, 'g', 17)) << c.value << c.whole << c.halfEven;
    }

    void rounding()
    {
        QFETCH(double, value);
        QFETCH(double, whole);
        QFETCH(double, halfEven);
        // Compared as integers: a fuzzy double comparison would hide an error of 1 near 2^52.
        QCOMPARE(qint64(numtext::WholePart(value)), qint64(whole));
        QCOMPARE(qint64(numtext::RoundHalfEven(value)), qint64(halfEven));
    }

    void textToByte_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("wholePart");
        QTest::addColumn<int>("rounded");
        // The range is tested after the fraction is dropped. 255.5 has the whole part 255, which
        // fits, but rounds to 256, which does not; -0.5 has the whole part -1, which does not fit,
        // but rounds to 0.
        const struct {
            const char* text;
            int wholePart, rounded;
        } cases[] = {
            {"1", 1, 1},       {"2.9", 2, 3},     {"2.5", 2, 2},     {"3.5", 3, 4},
            {"0", 0, 0},       {"-0.5", -1, 0},   {"-0.4", -1, 0},   {"-1", -1, -1},
            {"255", 255, 255}, {"255.5", 255, -1}, {"256", -1, -1},  {"300", -1, -1},
            {"1e300", -1, -1}, {"abc", -1, -1},   {"", -1, -1},
        };
        for (const auto& c : cases)
            QTest::newRow(c.text) << QByteArray(c.text) << c.wholePart << c.rounded;
    }

    void textToByte()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, wholePart);
        QFETCH(int, rounded);
        QCOMPARE(orNone(numtext::WholePartByte(view(text))), wholePart);
        QCOMPARE(orNone(numtext::RoundedByte(view(text))), rounded);
    }

    void wholePartOf()
    {
        // The leading space is ignored and the whole part goes down, not toward zero.
        QCOMPARE(numtext::WholePartOf(" -0.5"), std::optional<double>(-1));
        QVERIFY(!numtext::WholePartOf("x"));
    }

    void decimalPointIgnoresLocale()
    {
        // Copied into a string because a later setlocale call may overwrite the text behind the
        // returned pointer.
        const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        const char* german = nullptr;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            // setlocale returns null and changes nothing when a name is not installed, so the
            // first spelling that works ends the loop.
            if ((german = std::setlocale(LC_NUMERIC, name)))
                break;
        }
        if (!german)
            QSKIP("no German locale installed");
        // Both conversions run under the German locale, where a parser that follows the locale
        // would stop at the point and accept the comma.
        const std::optional<double> point = numtext::ParseNumber("1.5");
        const std::optional<double> comma = numtext::ParseNumber("1,5");
        // This must come before the checks: a failing QCOMPARE returns at once and would leave the
        // German locale set for whatever runs next.
        std::setlocale(LC_NUMERIC, previous.c_str());
        QCOMPARE(point, std::optional<double>(1.5));
        QVERIFY(!comma);
    }
};

QTEST_APPLESS_MAIN(TestNumberText)
#include "test_number_text.moc"
