#pragma once

#include <QWidget>
#include <memory>

namespace orvel {

class ProviderContainer;

// The window the application runs in once its database is open, over the process's provider
// container; the start-up shows it in place of the loading view.
std::unique_ptr<QWidget> buildRootView(ProviderContainer &container);

} // namespace orvel
