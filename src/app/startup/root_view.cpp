#include "app/startup/root_view.h"

#include <QMainWindow>

using namespace Qt::StringLiterals;

namespace orvel {

// Until the workspace exists the root is an empty main window.
std::unique_ptr<QWidget> buildRootView(ProviderContainer &)
{
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(u"orvel-main-window"_s);
    window->setWindowTitle(u"Orvel"_s);
    window->resize(1280, 800);
    return window;
}

} // namespace orvel
