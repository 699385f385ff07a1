/*
 * Shows a blocking error box; exec runs a nested event loop, so other events are still handled
 * before the call returns.
 */
#include "ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace txtmerge {

void ShowErrorBox(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("ErrorBox", "错误"), shown,
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace txtmerge
