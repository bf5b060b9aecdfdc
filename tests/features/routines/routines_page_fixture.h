#pragma once

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/provider_test_support.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "application/routines/routine_commands.h"
#include "application/tasks/task_commands.h"
#include "data/planner_test_database.h"
#include "features/routines/card/routine_card.h"
#include "features/routines/routines_page.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_fakes.h"
#include "providers/focus/fake_focus_timer_environment.h"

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

namespace orvel::routines_page_fixture {

// What the pages say of a write the database refused.
inline const QString kRefusedWrite =
    QStringLiteral("Veritabanı bu değişikliği kabul etmedi; ayrıntılar tanılama günlüğüne yazıldı.");

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

inline QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// The routines page in the program's look over a fresh schema-91 database, in a window of its
// own, with the focus timer on a clock the test moves. Every snack-bar message is written down
// in the order shown.
class RoutinesPageHarness : public testing::FakeFocusTimerEnvironment {
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()}; // first: the page is built in the theme

public:
    // Today's noon, so that no test's running timer crosses into the next day whenever it runs.
    RoutinesPageHarness() : FakeFocusTimerEnvironment(localMidnight(Instant::now().toLocal().date()).addSeconds(12 * 3600))
    {
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{
            appDatabaseBinding(files.database()),
            binding(),
        });
    }
    ~RoutinesPageHarness()
    {
        window.reset();
        testing::settle();
        container.reset();
    }

    testing::PlannerTestDatabase files;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    RoutinesPage *page = nullptr;
    QStringList messages;

    QDate today() { return clocks.clock()().toLocal().date(); }

    void start(QSize size = QSize(1280, 1000), std::optional<qint64> highlighted = std::nullopt, bool creator = false)
    {
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        page = new RoutinesPage(*container, creator, highlighted);
        column->addWidget(page);
        window->resize(size);
        QWidget *shown = window.get();
        SnackBarOverlay::install(shown, [this, shown](std::chrono::milliseconds, std::function<void()> expire) {
            messages << SnackBarOverlay::of(shown).currentMessage();
            expire();
        });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }

    // Until the values the page and its cards read have settled and the page was rebuilt from them.
    void settle()
    {
        testing::settle();
        EXPECT_TRUE(testing::waitUntil([&] {
            const auto routines = container->read(routinesProvider);
            if (routines.isLoading() || container->read(categoriesProvider).isLoading()
                || container->read(routineTasksProvider).isLoading()
                || container->read(routineHeatmapTimeEntriesProvider).isLoading()
                || container->read(routineTodayCompletionCountsProvider).isLoading()
                || container->read(routineTodayDurationSecondsProvider).isLoading())
                return false;
            // Only a shown card watches its routine's counts; an unwatched one is never kept.
            if (routines.hasValue()) {
                for (const Routine &routine : routines.value())
                    if (card(*routine.id()) && container->read(routineCompletionCountsProvider(*routine.id())).isLoading())
                        return false;
            }
            return true;
        }));
        testing::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Seeding through the commands, as the program writes.
    qint64 routine(const char *title, RoutineFields fields = {})
    {
        fields.title = text(title);
        fields.createdAt = Instant::now().addSeconds(-400 * 86400);
        const auto made = container->read(routineCommandsProvider)->create(Routine(std::move(fields)));
        EXPECT_TRUE(made.isSuccess()) << (made.isSuccess() ? "" : made.failure()->message.toStdString());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    void complete(qint64 routineId, const QDate &day, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE(container->read(routineCommandsProvider)->changeCompletion(routineId, localMidnight(day), true).isSuccess());
    }
    qint64 task(qint64 routineId, const QDate &day, const char *title)
    {
        const auto made = container->read(taskCommandsProvider)->createRoutineTask(routineId, localMidnight(day), text(title), {});
        EXPECT_TRUE(made.isSuccess());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    qint64 category(const char *name)
    {
        const auto made = container->read(categoryCommandsProvider)->create(Category(CategoryFields{.name = text(name)}));
        EXPECT_TRUE(made.isSuccess());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    // A finished timer record on the routine, local start and end.
    qint64 record(qint64 routineId, const Instant &start, const Instant &end)
    {
        files.execute(u"INSERT INTO routine_time_entries (routine_id, started_at, ended_at, duration_seconds) "
                      "VALUES (?, ?, ?, ?)"_s,
                      {routineId, start.toUtc().toIsoString(), end.toUtc().toIsoString(), start.secondsUntil(end)});
        return files.count(u"SELECT max(id) FROM routine_time_entries"_s);
    }
    // Makes every write to `table` fail with the trigger's "Kayıt kilitli." until the test ends;
    // the page tells it as `kRefusedWrite`.
    void refuseWrites(const char *table, const char *operation = "INSERT")
    {
        files.execute(u"CREATE TEMP TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'Kayıt kilitli.'); END"_s
                          .arg(text(table), text(operation)));
    }

    std::shared_ptr<FocusTimerController> timer() const { return container->controller(focusTimerProvider); }

    template <class W = QWidget>
    W *find(const QString &key, QWidget *in = nullptr) const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *widget : (in ? in : window.get())->findChildren<QWidget *>(key)) {
            if (auto *typed = dynamic_cast<W *>(widget))
                return typed;
        }
        return nullptr;
    }
    RoutineCard *card(qint64 id) const { return find<RoutineCard>(u"routine-card-"_s + QString::number(id)); }
    // A part of a routine's card by its own key (the cards share the keys of their parts).
    template <class W = QWidget>
    W *inCard(qint64 id, const char *key) const
    {
        RoutineCard *shown = card(id);
        EXPECT_TRUE(shown) << id;
        return shown ? find<W>(text(key), shown) : nullptr;
    }
    // The shown one of the parts of that key (a card holds both forms of some controls).
    template <class W = QWidget>
    W *shownInCard(qint64 id, const char *key) const
    {
        RoutineCard *shown = card(id);
        if (!shown)
            return nullptr;
        for (QWidget *widget : shown->findChildren<QWidget *>(text(key)))
            if (auto *typed = dynamic_cast<W *>(widget); typed && typed->isVisibleTo(shown))
                return typed;
        return nullptr;
    }
    QString labelText(const QString &key, QWidget *in = nullptr) const
    {
        const auto *label = find<QLabel>(key, in);
        EXPECT_TRUE(label) << key.toStdString();
        return label ? label->text() : QString();
    }
    bool shows(QWidget *widget) const { return widget && widget->isVisibleTo(window.get()); }

    void click(QWidget *button)
    {
        ASSERT_TRUE(button);
        ASSERT_TRUE(shows(button)) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
    }
    void click(const char *key, QWidget *in = nullptr) { click(find(text(key), in)); }
    // The one visible dialog of that name once it opened, else null.
    QDialog *dialog(const char *name) const
    {
        QDialog *found = nullptr;
        testing::waitUntil([&] {
            for (QDialog *open : window->findChildren<QDialog *>(text(name)))
                if (open->isVisible())
                    found = open;
            return found != nullptr;
        });
        return found;
    }
    void press(QDialog *dialog, const char *button)
    {
        ASSERT_TRUE(dialog) << button;
        auto *found = dialog->findChild<QAbstractButton *>(text(button));
        ASSERT_TRUE(found) << button;
        QTest::mouseClick(found, Qt::LeftButton, {}, QPoint(std::min(10, found->width() / 2), found->height() / 2));
        settle();
    }

    void screenshot(const QString &name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(testing::saveScreenshot(*window, name));
    }
};

} // namespace orvel::routines_page_fixture
