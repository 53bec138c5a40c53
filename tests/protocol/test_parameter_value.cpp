/*
 * Checks how a parameter row turns typed text into a 16-bit register value, how a register value
 * is shown again, and whether typed text lies in the range hinted for its row. Row 0 is a factor
 * stored in units of 1/10000, and the other rows tested hold plain whole numbers. Writing takes
 * negative numbers as two's complement, but showing treats the register as unsigned, so the two
 * are not inverses below zero.
 */
#include "protocol/parameter_value.h"

#include <QTest>

class TestParameterValue : public QObject {
    Q_OBJECT

private slots:
    void writeValue_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value"); // -1: refused
        // Row 0 multiplies by 10000, so 1.2345 is 12345 or 0x3039, and 7 is refused because 70000
        // exceeds 65535. A negative number has 65536 added: -1 in row 0 is 65536 - 10000 = 55536
        // or 0xD8F0, and -65535 in row 1 is 1. 65535.4 is refused although it would round to
        // 65535. Ties go to the even number, so 2.5 gives 2 and 3.5 gives 4.
        const struct {
            int index;
            const char* text;
            int value;
        } cases[] = {
            {0, "1.2345", 0x3039}, {0, "1", 0x2710},      {0, "0.2", 2000},     {0, "6", 60000},
            {0, "-1", 0xD8F0},     {0, "7", -1},          {0, "-7", -1},
            {2, "700", 0x02BC},    {2, " 700 ", 0x02BC},  {2, "2.5", 2},        {2, "3.5", 4},
            {1, "-1", 0xFFFF},     {1, "-65535", 0x0001}, {4, "65535", 0xFFFF}, {4, "0", 0},
            {4, "65536", -1},      {4, "-65536", -1},     {4, "65535.4", -1},   {1, "-0.2", -1},
            {1, "-0.5", -1}, // 65535.5 rounds to the even 65536
            {1, "abc", -1},        {1, "", -1},           {1, "1e39", -1},
        };
        for (const auto& c : cases)
            QTest::addRow("row %d, %s", c.index, c.text) << c.index << QByteArray(c.text) << c.value;
    }

    void writeValue()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        const std::optional<std::uint16_t> written = param::WriteValue(index, text.toStdString());
        // A register value is never negative, so -1 can stand for a refusal.
        QCOMPARE(written ? int(*written) : -1, value);
    }

    void parameterText_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("row 0") << 0 << 12345 << "1.2345";
        // Row 0 keeps four decimals, so 500 is shown with its trailing zeros.
        QTest::newRow("row 0, small") << 0 << 500 << "0.0500";
        // 55536 is what WriteValue stores for -1, yet it is shown as a positive number.
        QTest::newRow("row 0, written as -1") << 0 << 55536 << "5.5536";
        QTest::newRow("row 0, zero") << 0 << 0 << "0.0000";
        QTest::newRow("row 2") << 2 << 12345 << "12345";
        QTest::newRow("row 4, top") << 4 << 65535 << "65535";
        QTest::newRow("row 1, zero") << 1 << 0 << "0";
    }

    void parameterText()
    {
        QFETCH(int, index);
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(param::ParameterText(index, static_cast<std::uint16_t>(value))), text);
    }

    void withinHint_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("within");
        // Both ends belong to the range; the two rows after them miss it by 0.0001, one step of
        // the register.
        QTest::newRow("scaling factor, low end") << 0 << "0.2" << true;
        QTest::newRow("scaling factor, high end") << 0 << "6.0000" << true;
        QTest::newRow("scaling factor, just below") << 0 << "0.1999" << false;
        QTest::newRow("scaling factor, just above") << 0 << "6.0001" << false;
        QTest::newRow("offset, default") << 1 << "500" << true;
        QTest::newRow("offset 0") << 1 << "0" << false;
        QTest::newRow("4 mA, above") << 2 << "801" << false;
        QTest::newRow("20 mA, low end") << 3 << "3000" << true;
        QTest::newRow("range, the largest") << 4 << "65535" << true;
        // The number as typed is what counts: stored in a register, -1 would be 65535, the very
        // top of this range.
        QTest::newRow("range, negative (two's complement would pass)") << 4 << "-1" << false;
        QTest::newRow("not a number") << 1 << "abc" << false;
    }

    void withinHint()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(bool, within);
        QCOMPARE(param::WithinHint(index, text.toStdString()), within);
    }
};

QTEST_APPLESS_MAIN(TestParameterValue)
#include "test_parameter_value.moc"
