#pragma once

#include "core/platform/save_file_dialog.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class ProviderContainer;

// How the settings page asks for files: where a backup is saved, and which backup to restore.
struct SettingsFileDialogs {
    // The save dialog over the window of `page`.
    std::function<std::shared_ptr<SaveFileDialog>(QWidget *page)> saveOver;
    // Asks for one ".sqlite" file under `title`; `picked` gets its path, or nothing.
    std::function<void(QWidget *context, const QString &title, std::function<void(std::optional<QString>)> picked)>
        openBackup;
};

// The desktop's own dialogs.
SettingsFileDialogs desktopSettingsFileDialogs();

// What the page offers from the program's other sections; the shell that places the page hands
// them over. A row whose part is not given is left out.
struct SettingsPageSections {
    // Opens the timer records over `at`.
    std::function<void(QWidget *at)> openTimerHistory;
    // The running version's rows: its update and its release highlights.
    std::function<std::vector<QWidget *>()> versionRows;
};

// Whether the two cards stand side by side at `width` (inside the page's insets), or stacked.
constexpr bool settingsCardsSideBySide(int width) { return width >= 980; }

// "Ayarlar": the preferences card (timer records, the app tour, the theme, the creator switch,
// usage statistics with the network on, updates, release highlights) and the storage card (the
// database backup to a file, the restore from one, where the data lives).
class SettingsPage : public QWidget {
public:
    SettingsPage(const ProviderContainer &container, SettingsFileDialogs dialogs, SettingsPageSections sections = {},
                 QWidget *parent = nullptr);
    ~SettingsPage() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
