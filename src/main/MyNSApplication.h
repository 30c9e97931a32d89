#pragma once

#include <QApplication>

// Pumicor's application object: names the program, gives every window its icon and maps the
// editing key equivalents (KeyEquivalentFilter).
class MyNSApplication : public QApplication {
    Q_OBJECT
public:
    MyNSApplication(int &argc, char **argv);
};
