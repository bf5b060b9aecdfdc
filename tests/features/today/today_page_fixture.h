/*
 * Sets up the today page for tests: a database of its own, a container of providers bound to it, a
 * fake clock, and a window that records snack-bar messages. A test seeds records first, then calls
 * start(), which builds the page and waits until its data has loaded. After an action, settle()
 * waits for the page again. Widgets are found by object name inside the window, so the helpers
 * that look at widgets need start() to have run. Teardown goes from the window to the container to
 * the database, because each was built on the next.
 */
#pragma once

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/focus/fake_focus_timer_environment.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/provider_test_support.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/store_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "application/focus/focus_weekly_goal_commands.h"
#include "application/routines/routine_commands.h"
#include "application/tasks/task_commands.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_focus_time_snapshot_repository.h"
#include "data/repositories/sqlite_focus_weekly_goal_repository.h"
#include "domain/models/row_codec.h"
#include "features/today/today_list_card.h"
#include "features/today/today_page.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <chrono>
#include <memory>

namespace orvel::today_page_fixture {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Literals are read as UTF-8, so Turkish letters in titles and messages compare equal to the
// page's text.
inline QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// The today page in the program's look over a fresh database, in a window of its own, on a
// clock the test moves: the focus timer, the page, the weekly goal store and the focus statistics
// read it. Every
// snack-bar message is written down in the order shown.
class TodayPageHarness : public testing::FakeFocusTimerEnvironment {
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()}; // first: the page is built in the theme

public:
    // Without `now` the clock starts at the real time. Bindings in `extra` come after the
    // harness's own in the list handed to the container.
    explicit TodayPageHarness(Instant now = Instant::now(), std::vector<ProviderBinding> extra = {})
        : FakeFocusTimerEnvironment(now)
    {
        std::vector<ProviderBinding> bindings = clockedStoreBindings(files.database());
        bindings.push_back(appDatabaseBinding(files.database()));
        bindings.push_back(binding());
        bindings.insert(bindings.end(), extra.begin(), extra.end());
        container = std::make_unique<ProviderContainer>(bindings);
    }
    ~TodayPageHarness()
    {
        // The page refers to the container, so the window goes first. Settling in between lets
        // queued work finish while the container still exists; destroying the members in their
        // plain order would leave that step out.
        window.reset();
        testing::settle();
        container.reset();
    }

    // Declared ahead of the container, so the database outlives the container bound to it.
    testing::PlannerTestDatabase files;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its layout. A test that deletes the page itself has to reset
    // this pointer.
    TodayPage *page = nullptr;
    TodayPage::OpenIdea openIdea; // handed to the page when it starts
    QStringList messages;

    // Reads the harness clock, not the system's; today() follows it when pass() crosses midnight.
    Instant now() { return clocks.clock()(); }
    QDate today() { return now().date(); }

    // `openIdea` has to be set before this call. Pass `creatorEnabled` to later settle() calls too
    // when the page shows ideas.
    void start(bool creatorEnabled = false, QSize size = QSize(1280, 1000))
    {
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        page = new TodayPage(*container, creatorEnabled, openIdea);
        column->addWidget(page);
        window->resize(size);
        QWidget *shown = window.get();
        // Installed before the window is shown, so early messages are noted as well. The text is
        // read before expire() ends the message, and the display time is ignored, so tests do not
        // wait for a snack bar to run out.
        SnackBarOverlay::install(shown, [this, shown](std::chrono::milliseconds, std::function<void()> expire) {
            messages << SnackBarOverlay::of(shown).currentMessage();
            expire();
        });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle(creatorEnabled);
    }

    // Until the values the page reads have settled and the page was rebuilt from them.
    void settle(bool creatorEnabled = false)
    {
        testing::settle(); // the page's queued work first: a command it runs invalidates what it read
        // The ideas' summary is waited for only with the flag set; a creator test that leaves it
        // out could look at the page while ideas are still loading.
        EXPECT_TRUE(testing::waitUntil([&] {
            return !container->read(workspaceTasksProvider).isLoading() && !container->read(routinesProvider).isLoading()
                   && !container->read(focusTaskProvider).isLoading()
                   && !container->read(allCategoriesProvider).isLoading()
                   && !container->read(routineTodayCompletionCountsProvider).isLoading()
                   && !container->read(routineTodayDurationSecondsProvider).isLoading()
                   && !container->read(focusTimeSnapshotProvider).isLoading()
                   && !container->read(focusWeeklyPlanProvider).isLoading()
                   && (!creatorEnabled || !container->read(creatorWorkspaceSummaryProvider).isLoading());
        }));
        // The loaded values queue a rebuild of the page, which runs here.
        testing::settle();
        // Widgets replaced by the rebuild are released with deleteLater(), and processing events
        // outside an event loop does not deliver those deletions. Sent here, they take the old
        // rows away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Seeding through the commands, as the program writes.
    qint64 category(const char *name)
    {
        // As in the other seeding helpers that use commands, a failure is recorded and gives 0
        // instead of stopping the test.
        const auto made =
            container->read(categoryCommandsProvider)->create(Category(CategoryFields{.name = text(name)}));
        EXPECT_TRUE(made.isSuccess());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    // A planned day is stored as its local midnight; without one the task stays unplanned, and
    // without a category it is unassigned.
    qint64 task(const char *title, std::optional<QDate> planned = std::nullopt, std::optional<qint64> categoryId = {})
    {
        const auto made = container->read(taskCommandsProvider)
                              ->createRoot(text(title), {.categoryId = categoryId,
                                                         .plannedDate = planned ? std::optional(localMidnight(*planned))
                                                                                : std::nullopt});
        EXPECT_TRUE(made.isSuccess());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    qint64 routine(const char *title, RoutineCompletionMode mode = RoutineCompletionMode::repetitions, qint64 target = 2)
    {
        const auto made = container->read(routineCommandsProvider)
                              ->create(Routine(RoutineFields{.title = text(title),
                                                             .createdAt = Instant::now(),
                                                             .completionMode = mode,
                                                             .completionTarget = target}));
        // The message is read only on failure, since a success has no failure to ask.
        EXPECT_TRUE(made.isSuccess()) << (made.isSuccess() ? "" : made.failure()->message.toStdString());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    // A content idea in `status` (with the stage `stage` of that status when given).
    qint64 idea(const char *title, const QDate &planned, const char *status = "planned", bool critical = false,
                const char *stage = nullptr)
    {
        // Ideas are written straight into the table, without a command, so seed them before
        // start() loads the page.
        SqlRow row{{u"title"_s, text(title)},
                   {u"status"_s, text(status)},
                   {u"planned_date"_s, instantValue(localMidnight(planned))},
                   {u"is_critical"_s, critical ? 1 : 0},
                   {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s}};
        if (stage) {
            // The stage's sync id comes from its name: "Kurgu" gives "stage-Kurgu". Several ideas
            // can therefore name the same stage, and OR IGNORE passes over an insert that would
            // break a uniqueness rule.
            const QString syncId = u"stage-"_s + text(stage);
            files.execute(u"INSERT OR IGNORE INTO creator_production_stages (sync_id, name, base_status, created_at, "
                          "updated_at) VALUES (?, ?, ?, '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z')"_s,
                          {syncId, text(stage), text(status)});
            row.set(u"production_stage_sync_id"_s, syncId);
        }
        return files.database().exclusive(
            [&](SqlConnection &db) { return db.insert(u"creator_content_ideas"_s, row); });
    }

    std::shared_ptr<FocusTimerController> timer() const { return container->controller(focusTimerProvider); }
    // Lets `by` of measured time pass and the ticker tick, as a running second does.
    void pass(std::chrono::microseconds by)
    {
        // The clock moves before the tick, so the tick already sees the new time. However long
        // `by` is, there is one tick: a minute passes as one step, not as sixty.
        clocks.advance(by);
        tickers.tick();
        testing::settle();
    }

    // The widget of that key now shown (rows of an earlier build are gone first).
    template <class W = QWidget>
    W *find(const QString &key) const
    {
        // Until a replaced row is really deleted it keeps its object name and could be found in
        // place of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *widget : window->findChildren<QWidget *>(key)) {
            // Widgets of the name but of another type are passed over; null means there is none of
            // type W.
            if (auto *typed = dynamic_cast<W *>(widget))
                return typed;
        }
        return nullptr;
    }
    template <class W = QWidget>
    W *find(const char *key) const
    {
        return find<W>(text(key));
    }
    bool shows(const QString &key) const
    {
        // A missing widget counts as not shown, so expecting false holds both for a hidden widget
        // and for one that was not built.
        const QWidget *widget = find(key);
        return widget && widget->isVisibleTo(window.get());
    }
    QString labelText(const QString &key) const
    {
        const auto *label = find<QLabel>(key);
        EXPECT_TRUE(label) << key.toStdString();
        return label ? label->text() : QString();
    }
    TodayListCard *card(const char *key) const { return find<TodayListCard>(key); }
    // The keys of a list card's rows, in order.
    QStringList rowKeys(const char *cardKey) const
    {
        // A card that does not exist gives an empty list, the same as a card without rows.
        QStringList keys;
        if (const TodayListCard *list = card(cardKey)) {
            for (const QWidget *row : list->rows())
                keys << row->objectName();
        }
        return keys;
    }
    // A child of a list card by its own key (several cards share the keys of their parts).
    template <class W = QWidget>
    W *inCard(const char *cardKey, const char *key) const
    {
        const TodayListCard *list = card(cardKey);
        // Takes the first child of that name and then checks its type, so a first match of another
        // type gives null; find() would search on.
        return list ? dynamic_cast<W *>(list->findChild<QWidget *>(text(key))) : nullptr;
    }

    void click(const QString &key)
    {
        // Does not settle, which lets a test look at the busy row. The button must be visible but
        // is not checked for being enabled, and a disabled one ignores the click.
        auto *button = find<QAbstractButton>(key);
        ASSERT_TRUE(button) << key.toStdString();
        ASSERT_TRUE(button->isVisibleTo(window.get())) << key.toStdString();
        // Presses near the left edge, at the middle if the button is narrow: x is 8 for a width of
        // 200 and 5 for a width of 10.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
    }
    // The one visible dialog of that name once it opened, else null.
    QDialog *dialog(const char *name) const
    {
        QDialog *found = nullptr;
        // The result of the wait is not needed: `found` stays null when no dialog became visible
        // in time.
        testing::waitUntil([&] {
            for (QDialog *open : window->findChildren<QDialog *>(text(name)))
                if (open->isVisible())
                    found = open;
            return found != nullptr;
        });
        return found;
    }
    // Lets the dialog handle its answer but does not wait for the command that follows; call
    // settle() for that.
    static void press(QDialog *dialog, const char *button)
    {
        auto *found = dialog->findChild<QAbstractButton *>(text(button));
        ASSERT_TRUE(found) << button;
        QTest::mouseClick(found, Qt::LeftButton, {}, QPoint(std::min(10, found->width() / 2), found->height() / 2));
        QApplication::processEvents();
    }

    // The stored row of a task now.
    Task stored(qint64 id)
    {
        // Reads the table itself, not what the page has loaded. The row must exist, so take a copy
        // before deleting it.
        const auto rows = files.query(u"SELECT * FROM tasks WHERE id = ?"_s, {id});
        EXPECT_EQ(rows.size(), 1u);
        return Task::fromDatabaseMap(rows.front());
    }

    // Edits the stored task through the task commands, as the edit dialog does.
    bool edit(qint64 id, const TaskChanges &changes)
    {
        // The command gets the task as it was opened along with the changed copy. A refusal is
        // returned as false and not recorded as a test failure, so the caller has to check it.
        const Task opened = stored(id);
        return container->read(taskCommandsProvider)->update(opened.copyWith(changes), opened).isSuccess();
    }

    void screenshot(const QString &name)
    {
        // Lets pending layout and painting finish before the window is captured.
        QApplication::processEvents();
        EXPECT_TRUE(testing::saveScreenshot(*window, name));
    }
};

} // namespace orvel::today_page_fixture
