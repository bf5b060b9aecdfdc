#pragma once

#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/provider_test_support.h"
#include "providers/shell/preference_providers.h"
#include "providers/telemetry/telemetry_providers.h"
#include "core/platform/in_memory_secure_storage.h"
#include "data/app_settings_rows.h"
#include "features/onboarding/app_tour_host.h"
#include "features/update/release_highlights_host.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::testing {

// A window of the program over a real database and an in-memory keyring, with the tour host
// (and the release highlights host inside it) around a placeholder page. Each `start` is a
// new process's container and window over the same files and keyring.
struct FirstRun {
    ~FirstRun() { stop(); }

    void start()
    {
        stop();
        container = std::make_unique<ProviderContainer>(
            std::vector<ProviderBinding>{appDatabaseBinding(files.database()), secureStorageProvider.bind(&keyring)});
        window = std::make_unique<QWidget>();
        window->resize(1100, 760);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(
            new AppTourHost(*container, new ReleaseHighlightsHost(*container, new QLabel(QStringLiteral("Bugün")))));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void stop()
    {
        window.reset();
        container.reset();
    }

    // Until both controllers the hosts wait on have loaded, then a few more turns for what
    // they scheduled.
    void settleStart()
    {
        EXPECT_TRUE(waitUntil([&] {
            return container->controller(appTourControllerProvider)->ready()
                   && container->controller(releaseHighlightsControllerProvider)->ready()
                   && container->read(telemetryControllerProvider) != TelemetryConsentState::loading;
        }));
        settle();
    }

    // The visible dialogs of that name over the window.
    QList<QDialog *> dialogs(const QString &name) const
    {
        QList<QDialog *> open;
        for (QDialog *dialog : window->findChildren<QDialog *>(name))
            if (dialog->isVisible())
                open << dialog;
        return open;
    }
    // The one visible dialog of that name once it opened, else null.
    QDialog *awaitDialog(const QString &name) const
    {
        waitUntil([&] { return !dialogs(name).isEmpty(); });
        const auto open = dialogs(name);
        EXPECT_LE(open.size(), 1) << name.toStdString() << " is open more than once";
        return open.isEmpty() ? nullptr : open.front();
    }
    // Only those of the tour and the highlights: the placeholder page opens none.
    bool anyDialogOpen() const
    {
        return !dialogs(QStringLiteral("orvel-app-tour")).isEmpty()
               || !dialogs(QStringLiteral("releaseHighlightsDialog")).isEmpty();
    }
    static void click(QDialog *dialog, const QString &button)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static QString text(QDialog *dialog, const QString &label) { return dialog->findChild<QLabel *>(label)->text(); }

    std::optional<QString> stored(const QString &key) { return storedAppSetting(files, key); }

    PlannerTestDatabase files;
    InMemorySecureStorage keyring;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
};

} // namespace orvel::testing
