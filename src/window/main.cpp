#include "window/early_start.h"
#include "window/frmmain.h"
#include "window/stop_signals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    BlockStopSignals(); // first: the threads of EarlyStart take the mask over
    EarlyStart early;
    QApplication app(argc, argv);
    early.ApplicationMade();
    QuitOnStopSignals(&app);
    frmMain window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
