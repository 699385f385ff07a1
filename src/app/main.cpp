#include "TfrmMain.h"
#include "Translations.h"

#include <QApplication>
#include <QLocale>

using namespace txtmerge;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Ties the window to its menu entry and icon on desktops that ask (Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral(TXTMERGE_APP_ID));
    InstallTranslations(app, WindowLanguageFor(QLocale().uiLanguages()));
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
