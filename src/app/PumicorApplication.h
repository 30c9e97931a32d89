#pragma once

#include <QApplication>

// Pumicor's application object: names the program, gives every window its icon and maps the
// editing key equivalents (KeyEquivalentFilter).
class PumicorApplication : public QApplication {
    Q_OBJECT
public:
    PumicorApplication(int &argc, char **argv);
};
