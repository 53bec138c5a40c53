// Stands in for the checks against libmodbus where it was not found when the
// build was configured.
#include <QTest>

class TestE2eIndependentStack : public QObject {
    Q_OBJECT

private slots:
    void libmodbusIsMissing()
    {
        QSKIP("libmodbus was not found (Debian package libmodbus-dev; scripts/setup installs it), "
              "so the checks against it are not built");
    }
};

QTEST_MAIN(TestE2eIndependentStack)
#include "independent_stack_missing.moc"
