#pragma once

#include <QApplication>

namespace orvel {

// The program's application object: an exception that escapes an event handler goes to
// the error hooks instead of ending the event loop (see handleUncaughtError).
class OrvelApplication : public QApplication {
public:
    OrvelApplication(int &argc, char **argv) : QApplication(argc, argv) {}

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace orvel
