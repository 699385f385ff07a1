#include "TfrmMain.h"

#include <QApplication>

using namespace txtmerge;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Ties the window to its menu entry and icon on desktops that ask (Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral(TXTMERGE_APP_ID));
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
