#pragma once

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/provider_test_support.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "data/planner_test_database.h"
#include "domain/recurrence/recurrence_schedule.h"
#include "domain/recurrence/task_recurrence_template.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <chrono>
#include <memory>

namespace orvel::task_planning_actions_test {

inline Instant daysFromToday(int days) { return localMidnight(QDate::currentDate().addDays(days)); }

// The tasks page's window over a real database, in the program's look, with a container
// bound to that database; it writes down every snack-bar message in the order shown.
class TaskScreen {
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()}; // first, so the page is built in it

public:
    TaskScreen()
    {
        page = std::make_unique<QWidget>();
        page->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(page.get());
        column->addWidget(new QLabel(QStringLiteral("Görevler")));
        column->addStretch(1);
        page->resize(960, 640);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QWidget *window = page.get();
        SnackBarOverlay::install(window, [this, window](std::chrono::milliseconds duration, std::function<void()> expire) {
            messages << SnackBarOverlay::of(window).currentMessage();
            durations.push_back(duration);
            expire();
        });
    }

    TaskCommands &tasks() const { return *container.read(taskCommandsProvider); }
    TaskRecurrenceCommands &recurrence() const { return *container.read(taskRecurrenceCommandsProvider); }

    Task createTask(const QString &title, const RootTaskOptions &options = {}) const
    {
        const CommandResult<Task> created = tasks().createRoot(title, options);
        EXPECT_TRUE(created.isSuccess());
        return created.value();
    }
    Task createChild(const Task &parent, const QString &title) const
    {
        const CommandResult<Task> created = tasks().createChild(*parent.id(), title, std::nullopt);
        EXPECT_TRUE(created.isSuccess());
        return created.value();
    }
    // The first occurrence of a new daily series that starts on `start`.
    Task createSeriesTask(const QString &title, const Instant &start) const
    {
        const CommandResult<Task> created = recurrence().create(RecurrenceSchedule(start, RecurrenceFrequency::daily, 1),
                                                                TaskRecurrenceTemplate({.title = title}));
        EXPECT_TRUE(created.isSuccess());
        return created.value();
    }

    Task createRoutineTask(const QString &title) const
    {
        const qint64 routineId = files.database().exclusive([](SqlConnection &db) {
            return db.insert(QStringLiteral("routines"), {{QStringLiteral("title"), QStringLiteral("Sabah")},
                                                          {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00.000")}});
        });
        const CommandResult<Task> created = tasks().createRoutineTask(routineId, daysFromToday(0), title, std::nullopt);
        EXPECT_TRUE(created.isSuccess());
        return created.value();
    }
    // A task that was stored and is gone from the database since.
    Task deletedTask(const QString &title)
    {
        const Task task = createTask(title);
        files.execute(QStringLiteral("DELETE FROM tasks WHERE id = ?"), {*task.id()});
        return task;
    }

    // The stored row of a task now.
    Task stored(qint64 id)
    {
        const auto rows = files.query(QStringLiteral("SELECT * FROM tasks WHERE id = ?"), {id});
        EXPECT_EQ(rows.size(), 1u);
        return Task::fromDatabaseMap(rows.front());
    }
    TaskStatus status(qint64 id) { return stored(id).status(); }

    // The visible dialogs over the window.
    QList<QDialog *> openDialogs() const
    {
        QList<QDialog *> open;
        for (QDialog *dialog : page->findChildren<QDialog *>())
            if (dialog->isVisible())
                open << dialog;
        return open;
    }
    // The one visible dialog of that name once it opened, else null.
    QDialog *awaitDialog(const QString &name) const
    {
        QDialog *found = nullptr;
        testing::waitUntil([&] {
            for (QDialog *dialog : openDialogs())
                if (dialog->objectName() == name)
                    found = dialog;
            return found != nullptr;
        });
        EXPECT_TRUE(found) << name.toStdString() << " did not open";
        return found;
    }
    // Picks `day` in the date picker that `button` of `dialog` opens.
    static void pickDay(QDialog *dialog, const QString &button, const QDate &day)
    {
        click(dialog, button);
        QCalendarWidget *calendar = nullptr;
        testing::waitUntil([&] {
            calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("orvel-date-picker-calendar"));
            return calendar && calendar->isVisible();
        });
        ASSERT_TRUE(calendar) << "no date picker opened";
        calendar->setSelectedDate(day);
        click(qobject_cast<QDialog *>(calendar->window()), QStringLiteral("orvel-date-picker-confirm"));
    }
    // The shown widget of that name in `dialog` once there is one (a rebuilt list shows its new
    // rows on the next turn of the event loop, while the old ones wait for deletion), else null.
    template <class W>
    static W *shown(QDialog *dialog, const QString &name)
    {
        W *found = nullptr;
        testing::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (W *widget : dialog->findChildren<W *>(name))
                if (widget->isVisible())
                    found = widget;
            return found != nullptr;
        });
        EXPECT_TRUE(found) << name.toStdString() << " is not shown";
        return found;
    }
    static void click(QDialog *dialog, const QString &button)
    {
        auto *found = shown<QAbstractButton>(dialog, button);
        ASSERT_TRUE(found) << button.toStdString();
        // Near the start: a check box or radio button takes clicks only on its box and text.
        QTest::mouseClick(found, Qt::LeftButton, {}, QPoint(std::min(10, found->width() / 2), found->height() / 2));
        QApplication::processEvents();
    }

    mutable testing::PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database())}};
    std::unique_ptr<QWidget> page;
    QStringList messages;
    std::vector<std::chrono::milliseconds> durations;
};

} // namespace orvel::task_planning_actions_test
