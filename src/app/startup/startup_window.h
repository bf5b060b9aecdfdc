#pragma once

#include <QWidget>

namespace orvel {

// The window of the start-up, shown before the root view runs or in its place: titled "Orvel",
// in a plain dark look of its own rather than the application's themes, which are not read
// before the database is open.
class StartupWindow : public QWidget {
public:
    StartupWindow();

    // A turning progress indicator above "Orvel hazırlanıyor…", centred.
    void showLoading();
    // Only "Orvel verileri açılamadı. Uygulamayı yeniden başlatın.", centred; no action.
    void showFailure();

private:
    void _setPage(QWidget *page);

    QWidget *_page = nullptr;
};

} // namespace orvel
