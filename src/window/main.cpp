#include "window/frmmain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    frmMain window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
