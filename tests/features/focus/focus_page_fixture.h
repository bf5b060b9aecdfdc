#pragma once

#include "providers/command_providers.h"
#include "providers/container/future_provider.h"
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
#include "providers/shell/shell_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/widget_screenshot.h"
#include "core/errors/errors.h"
#include "data/planner_test_database.h"
#include "features/focus/focus_page.h"
#include "features/focus/focus_candidate_tile.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/widgets/summary_strip/summary_strip_cell.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_controller.h"
#include "services/focus_timer/focus_timer_fakes.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace orvel::focus_page_fixture {

// What a steered provider does on its next build: give its value, fail, or hold its load
// until released.
enum class SteerMode { ready, failing, holding };

// A future provider the test steers; each rebuild asks its mode anew.
template <class T>
class SteeredFuture {
public:
    using Mode = SteerMode;

    SteeredFuture(const FutureProvider<T> &provider, T value) : _provider(provider), _state(std::make_shared<State>())
    {
        _state->value = std::move(value);
    }

    ProviderBinding binding() const
    {
        const std::shared_ptr<State> state = _state;
        return ProviderBinding(_provider, [state] {
            return std::make_unique<detail::FutureElement<T>>([state](ProviderRef &) -> FutureWork<T> {
                const std::lock_guard lock(state->mutex);
                if (state->mode == Mode::failing)
                    throw StateError(QStringLiteral("Okunamadı."));
                if (state->mode == Mode::ready)
                    return state->value;
                return [state] {
                    std::unique_lock held(state->mutex);
                    state->wake.wait(held, [&] { return state->released; });
                    return state->value;
                };
            });
        });
    }

    void setMode(Mode mode)
    {
        const std::lock_guard lock(_state->mutex);
        _state->mode = mode;
    }
    // Lets every held load finish, now and later.
    void release()
    {
        {
            const std::lock_guard lock(_state->mutex);
            _state->released = true;
        }
        _state->wake.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        Mode mode = Mode::ready;
        bool released = false;
        T value{};
    };
    const FutureProvider<T> &_provider;
    std::shared_ptr<State> _state;
};

struct FocusPageOptions {
    bool creatorEnabled = false;
    std::vector<ProviderBinding> bindings{};
    // Where the timer's clocks start; by default a little before the real present.
    std::optional<Instant> clockStart{};
    // Run before the container ends, so no held load keeps it waiting.
    std::vector<std::function<void()>> beforeTeardown{};
};

// How far back the fake clocks start. The candidates' ranking and the routines take the
// machine's day for today, so the timer's clock stays a little behind the real present, on that
// same day.
constexpr qint64 kFocusClockLeadSeconds = 180;

// The fake clocks' start: the lead behind the present, but never back into yesterday in the
// first minutes after midnight.
inline Instant focusClockStart()
{
    const Instant now = Instant::now();
    return later(startOfLocalDay(now), now.addSeconds(-kFocusClockLeadSeconds));
}

// The focus page over a fresh database in a window of its own, with the timer's clocks and
// ticker in the test's hands; today's stored figures and the weekly goal read the timer's clock.
class FocusPageHarness : public testing::FakeFocusTimerEnvironment {
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()}; // first: the page is built in the theme

public:
    testing::PlannerTestDatabase files;
    std::unique_ptr<ProviderContainer> container;
    std::vector<FocusNavigationTarget> opened;
    std::unique_ptr<QWidget> window;
    FocusPage *page = nullptr;

    explicit FocusPageHarness(FocusPageOptions options = {})
        : FakeFocusTimerEnvironment(options.clockStart.value_or(focusClockStart())),
          _beforeTeardown(std::move(options.beforeTeardown))
    {
        if (!options.creatorEnabled)
            files.execute(QStringLiteral("INSERT OR REPLACE INTO app_settings (key, value) VALUES ('orvel_creator_enabled', '0')"));
        std::vector<ProviderBinding> bindings = clockedStoreBindings(files.database());
        bindings.push_back(appDatabaseBinding(files.database()));
        bindings.push_back(binding());
        for (ProviderBinding &binding : options.bindings)
            bindings.push_back(std::move(binding));
        container = std::make_unique<ProviderContainer>(bindings);
        if (options.creatorEnabled) {
            const ProviderSubscription watching = container->listen(creatorFeatureProvider, [](const bool &) {});
            EXPECT_TRUE(testing::waitUntil([&] { return container->read(creatorFeatureProvider); }));
        }
    }
    ~FocusPageHarness()
    {
        for (const auto &release : _beforeTeardown)
            release();
        window.reset();
        testing::settle();
        container.reset();
    }

    void start(QSize size = QSize(1400, 900))
    {
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        page = new FocusPage(*container, [this](const FocusNavigationTarget &target) { opened.push_back(target); });
        column->addWidget(page);
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Until every value the page reads has loaded and the page drew it.
    void settleData()
    {
        const bool creator = container->read(creatorFeatureProvider);
        EXPECT_TRUE(testing::waitUntil([&] {
            return !container->read(categoriesProvider).isLoading() && !container->read(allCategoriesProvider).isLoading()
                   && !container->read(workspaceTasksProvider).isLoading() && !container->read(routinesProvider).isLoading()
                   && !container->read(focusDerivedDataProvider).isLoading()
                   && !container->read(focusTimeSnapshotProvider).isLoading()
                   && (!creator || !container->read(creatorWorkspaceSummaryProvider).isLoading());
        }));
        testing::settle();
    }

    // Seeding through the commands, as the program writes.
    qint64 category(const char *name, std::optional<qint64> parent = std::nullopt)
    {
        const auto made = container->read(categoryCommandsProvider)
                              ->create(Category(CategoryFields{.name = QString::fromUtf8(name), .parentId = parent}));
        EXPECT_TRUE(made.isSuccess());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    qint64 task(const char *title, RootTaskOptions options = {})
    {
        const auto made = container->read(taskCommandsProvider)->createRoot(QString::fromUtf8(title), options);
        EXPECT_TRUE(made.isSuccess());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    qint64 routine(const char *title, std::optional<qint64> categoryId = std::nullopt)
    {
        const auto made = container->read(routineCommandsProvider)
                              ->create(Routine(RoutineFields{.title = QString::fromUtf8(title), .categoryId = categoryId}));
        EXPECT_TRUE(made.isSuccess());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    // A finished session on a task that began `minutesAgo` minutes before the timer's now, or at
    // midnight when that was yesterday.
    void trackedToday(qint64 taskId, int minutesAgo, qint64 seconds, std::optional<qint64> categoryId = std::nullopt)
    {
        const Instant now = clocks.clock()();
        const Instant start = later(startOfLocalDay(now), now.addSeconds(-qint64(minutesAgo) * 60));
        files.execute(QStringLiteral("INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds, category_id) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {taskId, start.toUtc().toIsoString(), start.addSeconds(seconds).toUtc().toIsoString(), seconds,
                       categoryId ? SqlValue(*categoryId) : SqlValue()});
        container->ref().bump(focusTimeSnapshotRevisionProvider);
    }

    FocusTimerController &timer() const { return *container->controller(focusTimerProvider); }
    // The timer's clocks moved on and one tick delivered, as a second passes.
    void passSeconds(qint64 seconds)
    {
        clocks.advance(std::chrono::seconds(seconds));
        tickers.tick();
        testing::settle();
    }

    template <class W = QWidget>
    W *find(const QString &key) const
    {
        return dynamic_cast<W *>(window->findChild<QWidget *>(key));
    }

    // "error", "loading" or "content".
    QString shows() const
    {
        const QString shown = page->findChild<QStackedWidget *>()->currentWidget()->objectName();
        if (shown == u"focus-error-card")
            return QStringLiteral("error");
        if (shown == u"focus-loading-card")
            return QStringLiteral("loading");
        return shown == u"focus-page-scroll" ? QStringLiteral("content") : shown;
    }
    // The banner's text, empty while none shows.
    QString banner() const
    {
        const QWidget *banner = find(QStringLiteral("focus-state-banner"));
        return banner && banner->isVisibleTo(window.get()) ? find<QLabel>(QStringLiteral("focus-state-banner-text"))->text() : QString();
    }

    SummaryStrip *strip(const char *key) const { return find<SummaryStrip>(QString::fromUtf8(key)); }
    QStringList cellLabels(const char *key) const
    {
        QStringList labels;
        for (const SummaryStripCell *cell : strip(key)->cells())
            labels << cell->labelText()->text();
        return labels;
    }
    QString cellValue(const char *key, const QString &label) const
    {
        for (const SummaryStripCell *cell : strip(key)->cells())
            if (cell->labelText()->text() == label)
                return cell->valueText()->text();
        return QStringLiteral("(no cell %1)").arg(label);
    }

    // The candidate rows under the widget `key`, in the order they stand.
    std::vector<FocusCandidateTile *> tiles(const char *key) const
    {
        std::vector<FocusCandidateTile *> found;
        for (QWidget *child : find(QString::fromUtf8(key))->findChildren<QWidget *>())
            if (auto *tile = dynamic_cast<FocusCandidateTile *>(child))
                found.push_back(tile);
        return found;
    }
    static QStringList titlesOf(const std::vector<FocusCandidateTile *> &tiles)
    {
        QStringList titles;
        for (const FocusCandidateTile *tile : tiles)
            titles << tile->candidate().title();
        return titles;
    }

    void screenshot(QWidget &widget, const QString &name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(testing::saveScreenshot(widget, name));
    }

private:
    std::vector<std::function<void()>> _beforeTeardown;
};

} // namespace orvel::focus_page_fixture
