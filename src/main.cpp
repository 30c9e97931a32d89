#include "platform/WindowShell.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::WindowShell window;
    window.setContentSize(QSize(940, 600));
    window.show();
    return app.exec();
}
