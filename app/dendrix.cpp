// The desktop program: the main window over the units of the catalogue.
#include "app/mainwindow/mainwindow.h"
#include "app/modules/modules.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dendrix"));
    RegisterProgramModules();
    TFVyrWie window;
    window.show();
    return app.exec();
}
