#include "window/frmmain.h"
#include "window/stop_signals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    BlockStopSignals();
    QApplication app(argc, argv);
    QuitOnStopSignals(&app);
    frmMain window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
