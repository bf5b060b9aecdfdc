/*
 * Gives the timer's screen tests a themed window, a fresh database and a provider container joined
 * to a fake timer environment. The constructor binds the container to both the database and the
 * environment; show() then puts a page into the window, and message() and the dialogs work from
 * that page. Static helpers find visible widgets by object name and let pending work settle after
 * a click.
 */
#pragma once

#include "application/timer_history/timer_history_commands.h"
#include "data/planner_test_database.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/fake_focus_timer_environment.h"
#include "providers/provider_test_support.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "ui/widgets/shown_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::timer_screens_fixture {

// The timer's screens over a fresh database, in a window of their own, with the clocks standing
// at a fixed moment the test chooses.
class TimerScreensHarness : public testing::FakeFocusTimerEnvironment {
    // Declared first and so destroyed last: the theme is in place before a widget is built and
    // outlasts the window.
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()};

public:
    // Stands before `container`, which is bound to its database and must be gone before it.
    testing::PlannerTestDatabase files;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    // Null until show() has run; message() and the dialogs need it.
    QWidget *page = nullptr;

    explicit TimerScreensHarness(Instant now = Instant::local(2025, 1, 8, 12, 0)) : FakeFocusTimerEnvironment(now)
    {
        container = std::make_unique<ProviderContainer>(
            std::vector<ProviderBinding>{appDatabaseBinding(files.database()), binding()});
    }
    ~TimerScreensHarness()
    {
        // The widgets go first, and settling lets their pending work finish while the container
        // they use still exists. Leaving this to the members' own destruction would skip that
        // step.
        window.reset();
        testing::settle();
        container.reset();
    }

    // Shows `content` (an empty page when none) in a window of `size`.
    void show(QWidget *content = nullptr, QSize size = QSize(1200, 800))
    {
        page = content ? content : new QWidget;
        window = testing::showInWindow(page, size);
        testing::settle();
    }

    TimerHistoryCommands &commands() const { return *container->read(timerHistoryCommandsProvider); }
    // A record on `target` from `start`, `seconds` long; its entry.
    TimerHistoryEntry record(const TimerRecordTarget &target, const Instant &start, qint64 seconds,
                             const QString &note = {})
    {
        // The end is derived from the start and the length, so the three values agree: 09:00 with
        // 90 seconds ends at 09:01:30.
        const auto made = commands().create(TimerRecordDraft{.target = target,
                                                             .startedAt = start,
                                                             .endedAt = start.addSeconds(seconds),
                                                             .durationSeconds = seconds,
                                                             .note = note});
        EXPECT_TRUE(made.isSuccess()) << commandFailureMessage(made).value_or(QString()).toStdString();
        return made.value();
    }
    TimerRecordTarget category(const QString &name)
    {
        // The new row's id serves both as the target's own id and as its category id.
        const qint64 id = files.insertCategory(name);
        return TimerRecordTarget{.type = TimerRecordType::category, .id = id, .title = name,
                                 .contextLabel = QStringLiteral("Kategori"), .categoryId = id};
    }

    QString message() const { return SnackBarOverlay::of(page).currentMessage(); }

    // The open dialog named `name`.
    static QDialog *dialog(const QString &name) { return testing::shownDialog(name); }
    static QDialog *waitForDialog(const QString &name)
    {
        QDialog *open = nullptr;
        // Uses EXPECT because a function that returns a value cannot use ASSERT. After a timeout
        // the result is null, so the caller has to assert on it.
        EXPECT_TRUE(testing::waitUntil([&] { return (open = dialog(name)) != nullptr; })) << name.toStdString();
        return open;
    }
    template <class W = QWidget>
    static W *in(QWidget *parent, const QString &key)
    {
        // Looks at all depths below `parent`, but not at `parent` itself. isVisibleTo() passes
        // over hidden widgets of the same name and does not require the parent to be on screen.
        for (W *widget : parent->findChildren<W *>(key))
            if (widget->isVisibleTo(parent))
                return widget;
        return nullptr;
    }
    static void click(QWidget *parent, const QString &key)
    {
        // A missing button fails the test but ends only this helper. click() does nothing on a
        // disabled button, so a check on the outcome must follow in the test.
        auto *button = in<QAbstractButton>(parent, key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
        testing::settle();
    }
};

} // namespace orvel::timer_screens_fixture
