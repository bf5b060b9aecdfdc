#pragma once

class QWidget;

namespace orvel {

class ProviderContainer;

// The tasks page's trash: archived task trees, 50 roots a page, with restore, permanent
// delete and empty. Returns at once; the dialog lives until the user closes it.
void showTaskTrashDialog(QWidget *context, const ProviderContainer &container);

} // namespace orvel
