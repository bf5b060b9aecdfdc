#pragma once

#include "core/platform/save_file_dialog.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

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

// Whether the two cards stand side by side at `width` (inside the page's insets), or stacked.
constexpr bool settingsCardsSideBySide(int width) { return width >= 980; }

// "Ayarlar": the preferences card (timer records, the app tour, the theme, the creator switch,
// usage statistics with the network on, updates, release highlights) and the storage card (the
// database backup to a file, the restore from one, where the data lives).
class SettingsPage : public QWidget {
public:
    SettingsPage(const ProviderContainer &container, SettingsFileDialogs dialogs, QWidget *parent = nullptr);
    ~SettingsPage() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
