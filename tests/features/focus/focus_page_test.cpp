#include "focus_page_fixture.h"

#include "ui/widgets/snack_bar_overlay.h"
#include "features/focus/focus_shared_panels.h"
#include "features/focus/chain/focus_chain_panel_card.h"
#include "features/focus/work_time/focus_work_time_bar.h"
#include "ui/widgets/painted_widgets_recorder.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel::focus_page_test {

using focus_page_fixture::FocusPageHarness;
using focus_page_fixture::FocusPageOptions;
using focus_page_fixture::SteeredFuture;
using Mode = focus_page_fixture::SteerMode;

Task storedTask(FocusPageHarness &h, qint64 id)
{
    return *testing::loaded(*h.container, taskByIdProvider(id)).value();
}

// Counts, while it lives, the paint events of candidate rows and of the widgets under a root.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const QWidget *root) : _root(root) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    int underRoot = 0;
    int candidateRows = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget == _root || _root->isAncestorOf(widget))
            ++underRoot;
        for (QWidget *up = widget; up; up = up->parentWidget())
            if (dynamic_cast<FocusCandidateTile *>(up)) {
                ++candidateRows;
                break;
            }
        return false;
    }

private:
    const QWidget *_root;
};

TEST(FocusPage, StripsFollowTheRunningTimerEverySecond)
{
    if (startOfLocalDay(Instant::now()).secondsUntil(Instant::now()) < 2 * focus_page_fixture::kFocusClockLeadSeconds)
        GTEST_SKIP() << "the session would start yesterday";
    FocusPageHarness h;
    const qint64 work = h.category("İş");
    const qint64 report = h.task("Rapor", {.categoryId = work});
    h.start();
    h.settleData();
    ASSERT_EQ(h.shows(), u"content"_s);
    EXPECT_EQ(h.cellValue("focus-period-summary", u"Bugün"_s), u"0 sn"_s);

    h.timer().start(storedTask(h, report));
    h.passSeconds(45);
    EXPECT_EQ(h.cellValue("focus-period-summary", u"Bugün"_s), u"45 sn"_s);
    EXPECT_EQ(h.cellValue("focus-period-summary", u"Toplam çalışma"_s), u"45 sn"_s);
    EXPECT_EQ(h.cellValue("focus-source-summary", u"Görevler"_s), u"45 sn"_s);
    EXPECT_EQ(h.cellValue("focus-source-summary", u"Kategoriler"_s), u"0 sn"_s);

    // One more second reaches the strips without a reload of the page's data, and no
    // candidate row is drawn again for it.
    ASSERT_EQ(h.tiles("focus-prioritization-grid").size(), 1u);
    const QPointer<QWidget> row = h.tiles("focus-prioritization-grid").front();
    QTest::qWait(50); // what the first 45 s changed is drawn
    PaintCounter counter(h.strip("focus-period-summary"));
    h.passSeconds(1);
    QTest::qWait(30);
    EXPECT_EQ(h.cellValue("focus-period-summary", u"Bugün"_s), u"46 sn"_s);
    EXPECT_EQ(h.cellValue("focus-period-summary", u"Bu hafta"_s), u"46 sn"_s);
    EXPECT_GT(counter.underRoot, 0);
    EXPECT_EQ(counter.candidateRows, 0);
    EXPECT_FALSE(row.isNull()) << "the row was built again";
}

// After the first, a running second draws only what shows the session: the summary strips, the
// weekly goal, the running task's tracked rows, its category's work-time bar and the section
// totals, the running chain's card and the chain details. No candidate row, other tracked row,
// other bar or other chain card is drawn again. The timer's clock stands in an afternoon, so
// the earlier session lies on the same day whenever the test runs.
TEST(FocusPage, ATickRepaintsOnlyTheRunningSessionsRowsAndCards)
{
    const Instant now = Instant::local(2025, 6, 10, 14);
    FocusPageHarness h({.clockStart = now});
    const qint64 work = h.category("İş");
    const qint64 home = h.category("Ev");
    const qint64 report = h.task("Rapor", {.categoryId = work, .plannedDate = startOfLocalDay(now)});
    h.task("Temizlik", {.categoryId = home, .plannedDate = startOfLocalDay(now)});
    const qint64 reading = h.task("Okuma", {.categoryId = home});
    // An hour on another task earlier today: the longest rows, so the bars keep their scale.
    h.trackedToday(reading, 150, 3600, home);
    h.start();
    h.settleData();
    h.timer().start(storedTask(h, report));
    h.passSeconds(30);
    h.passSeconds(1);
    QTest::qWait(50); // what the start and the first seconds changed is drawn

    QWidget *const workTime = h.find(u"focus-work-time-dashboard"_s);
    QWidget *const runningChain = h.find(u"focus-chain-card-1"_s);
    ASSERT_TRUE(workTime && runningChain && h.find(u"focus-chain-card-0"_s)) << "two chains: the earlier and the running";
    std::vector<const QWidget *> parts{h.find(u"focus-summary-cards"_s), h.find(u"focus-weekly-goal-section"_s),
                                       h.find(u"focus-chain-details"_s), runningChain};
    QStringList bars;
    for (const QWidget *child : workTime->findChildren<QWidget *>()) {
        const auto *bar = dynamic_cast<const FocusWorkTimeBar *>(child);
        if (!bar)
            continue;
        bars << bar->labelText();
        if (bars.back() == u"İş"_s)
            parts.push_back(bar);
    }
    for (const QWidget *total : workTime->findChildren<QWidget *>(u"focus-work-time-total"_s))
        parts.push_back(total);
    QStringList tracked;
    for (const QWidget *tile : h.find(u"focus-today-tracked"_s)->findChildren<QWidget *>(u"today-tracked-time-tile"_s)) {
        tracked << tile->findChild<QLabel *>(u"today-tracked-time-title"_s)->text();
        if (tracked.back() == u"Rapor"_s || tracked.back() == u"İş"_s)
            parts.push_back(tile);
    }
    ASSERT_EQ(tracked.size(), 4) << tracked.join(u", "_s).toStdString();
    ASSERT_EQ(bars.count(u"İş"_s), 1) << bars.join(u", "_s).toStdString();
    ASSERT_GT(bars.size(), 1) << "the other category has a bar of its own";
    ASSERT_TRUE(std::none_of(parts.begin(), parts.end(), [](const QWidget *part) { return part == nullptr; }));
    ASSERT_FALSE(h.tiles("focus-today-plan").empty());

    testing::PaintedWidgetsRecorder recorder;
    h.passSeconds(1);
    QTest::qWait(50);
    EXPECT_TRUE(recorder.painted(parts.back()->findChild<QLabel *>(u"today-tracked-time-duration"_s)))
        << "the running rows show the new second";
    const QStringList outside = recorder.paintedOutside(parts);
    EXPECT_TRUE(outside.isEmpty()) << "drawn again: " << outside.join(u", "_s).toStdString();
}

// Today's plan and chains are the day of the timer's clock, not of the machine's: with the
// timer's clock on another day, that day's task is planned and its session is a chain.
TEST(FocusPage, ThePlanAndTheChainsFollowTheTimersClock)
{
    const Instant timersNow = Instant::local(2025, 6, 10, 10);
    FocusPageHarness h({.clockStart = timersNow});
    const qint64 report = h.task("Rapor", {.plannedDate = startOfLocalDay(timersNow)});
    h.start();
    h.settleData();
    EXPECT_EQ(FocusPageHarness::titlesOf(h.tiles("focus-today-plan")), QStringList{u"Rapor"_s});

    h.timer().start(storedTask(h, report));
    h.passSeconds(600);
    EXPECT_EQ(h.find<QLabel>(u"focus-chain-count"_s)->text(), u"1 blok"_s);
}

TEST(FocusPage, CreatorSwitchShapesTheSourceStripAndTheWorkTimeTexts)
{
    const struct {
        bool creator;
        QStringList sources;
        QString subtitle;
        bool note;
        QString emptyGrid;
    } cases[] = {
        {false, {u"Görevler"_s, u"Rutinler"_s, u"Kategoriler"_s}, u"Kategori hiyerarşisi"_s, false,
         u"Önceliklendirilecek aktif görev veya rutin yok."_s},
        {true, {u"Görevler"_s, u"Rutinler"_s, u"Kategoriler"_s, u"İçerik üretimi"_s},
         u"Kategori hiyerarşisi ve platform dağılımı"_s, true,
         u"Önceliklendirilecek aktif görev, rutin veya içerik fikri yok."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.creator ? "creator on" : "creator off");
        FocusPageHarness h({.creatorEnabled = c.creator});
        h.start();
        h.settleData();
        ASSERT_EQ(h.shows(), u"content"_s);
        EXPECT_EQ(h.cellLabels("focus-source-summary"), c.sources);
        EXPECT_EQ(h.cellLabels("focus-period-summary"),
                  (QStringList{u"Toplam çalışma"_s, u"Bugün"_s, u"Bu hafta"_s, u"Bu ay"_s, u"Günlük ort. · Tüm zamanlar"_s,
                               u"Günlük ort. · Bu ay"_s, u"Günlük ort. · Bu hafta"_s}));
        EXPECT_EQ(h.find<QLabel>(u"focus-work-time-subtitle"_s)->text(), c.subtitle);
        EXPECT_EQ(h.find(u"focus-work-time-note"_s)->isVisibleTo(h.window.get()), c.note);
        EXPECT_EQ(h.find<QLabel>(u"focus-prioritization-empty"_s)->text(), c.emptyGrid);
        // The creator workspace is read only while it is on.
        EXPECT_EQ(h.container->read(creatorWorkspaceSummaryProvider).hasValue(), c.creator);
    }
}

TEST(FocusPage, PlanShowsSixOfTodayAndTheGridEightInRankOrder)
{
    FocusPageHarness h;
    const qint64 work = h.category("İş");
    std::set<QString> todays;
    for (const char *title : {"Yürüyüş", "Okuma", "Meditasyon", "Esneme", "Günlük", "Su iç", "Plan"}) {
        h.routine(title, work);
        todays.insert(QString::fromUtf8(title));
    }
    const Instant today = startOfLocalDay(Instant::now());
    h.task("Bugünkü rapor", {.categoryId = work, .plannedDate = today});
    todays.insert(u"Bugünkü rapor"_s);
    h.task("Yarınki sunum", {.categoryId = work, .plannedDate = localMidnight(today.date().addDays(1))});
    h.task("Tarihsiz not", {.categoryId = work});
    h.start();
    h.settleData();

    QStringList ranked;
    for (const FocusCandidate &candidate : h.container->read(focusDerivedDataProvider).value().candidates)
        ranked << candidate.title();
    ASSERT_EQ(ranked.size(), 10);
    QStringList rankedToday;
    for (const QString &title : ranked)
        if (todays.contains(title))
            rankedToday << title;

    EXPECT_EQ(FocusPageHarness::titlesOf(h.tiles("focus-today-plan")), rankedToday.mid(0, 6));
    EXPECT_EQ(FocusPageHarness::titlesOf(h.tiles("focus-prioritization-grid")), ranked.mid(0, 8));
}

TEST(FocusPage, FirstLoadsShowOneCardAndRetryRefreshesEveryFocusProvider)
{
    const QStringList planner{u"categoriesProvider"_s,          u"allCategoriesProvider"_s,
                              u"workspaceTasksProvider"_s,      u"routinesProvider"_s,
                              u"routineLastCompletionDatesProvider"_s, u"focusTimeSnapshotProvider"_s,
                              u"focusDerivedDataProvider"_s,    u"focusWeeklyPlanProvider"_s};
    const QStringList creator{u"creatorWorkspaceSummaryProvider"_s, u"creatorPlatformsProvider"_s};
    const struct {
        const char *name;
        bool creatorOn;
        bool steerCreator; // else the routines
        Mode mode;
        QString shows;
        QStringList retried;
    } cases[] = {
        {"routines fail", false, false, Mode::failing, u"error"_s, planner},
        {"routines fail, creator on", true, false, Mode::failing, u"error"_s, planner + creator},
        {"creator workspace fails", true, true, Mode::failing, u"error"_s, planner + creator},
        {"routines load", false, false, Mode::holding, u"loading"_s, {}},
        {"creator workspace loads", true, true, Mode::holding, u"loading"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SteeredFuture<std::vector<Routine>> routines(routinesProvider, {});
        SteeredFuture<CreatorWorkspace> workspace(creatorWorkspaceSummaryProvider, CreatorWorkspace());
        // Ready on its own, so each steered value counts for itself rather than through it.
        SteeredFuture<FocusDerivedData> derived(focusDerivedDataProvider, FocusDerivedData());
        if (c.steerCreator)
            workspace.setMode(c.mode);
        else
            routines.setMode(c.mode);
        FocusPageHarness h({.creatorEnabled = c.creatorOn,
                            .bindings = {routines.binding(), workspace.binding(), derived.binding()},
                            .beforeTeardown = {[&] { routines.release(); }, [&] { workspace.release(); }}});
        h.start();
        ASSERT_TRUE(testing::waitUntil([&] { return h.shows() == c.shows; })) << h.shows().toStdString();
        EXPECT_FALSE(h.find(u"focus-state-banner"_s)->isVisibleTo(h.window.get()));
        QAbstractButton *retry = h.find<QAbstractButton>(u"focus-retry"_s);
        EXPECT_EQ(retry && retry->isVisibleTo(h.window.get()), !c.retried.isEmpty());

        // Once the value comes, the content replaces the card.
        routines.setMode(Mode::ready);
        workspace.setMode(Mode::ready);
        QStringList invalidated;
        h.container->setInvalidationRecorder([&](const InvalidationRecord &record) { invalidated << record.provider; });
        if (!c.retried.isEmpty())
            QTest::mouseClick(retry, Qt::LeftButton);
        else if (c.steerCreator)
            workspace.release();
        else
            routines.release();
        EXPECT_EQ(invalidated, c.retried);
        h.container->setInvalidationRecorder({});
        EXPECT_TRUE(testing::waitUntil([&] { return h.shows() == u"content"; })) << h.shows().toStdString();
    }
}

// Values that come while the page is off screen are drawn once it is shown again; off screen,
// where the widths are not known, nothing is built for them.
// A long day: sixty sessions on sixty tasks, ten minutes apart, give sixty tracked rows and
// sixty chains. The page makes the rows and cards near the view; the others are made when the
// page or the strip is scrolled to them, and are found by their keys like the first ones.
TEST(FocusPage, RowsAndCardsOutOfViewAreBuiltWhenScrolledTo)
{
    const Instant now = Instant::local(2025, 6, 10, 20);
    FocusPageHarness h({.clockStart = now});
    constexpr int kSessions = 60;
    for (int index = 0; index < kSessions; ++index)
        h.trackedToday(h.task(QStringLiteral("Görev %1").arg(index + 1).toUtf8().constData()),
                       10 * (kSessions - index), 300);
    h.start();
    h.settleData();
    const auto trackedTitles = [&] {
        QStringList titles;
        for (const QWidget *tile :
             h.find(u"focus-today-tracked"_s)->findChildren<QWidget *>(u"today-tracked-time-tile"_s))
            titles << tile->findChild<QLabel *>(u"today-tracked-time-title"_s)->text();
        return titles;
    };
    const qsizetype builtFirst = trackedTitles().size();
    EXPECT_GT(builtFirst, 0);
    EXPECT_LT(builtFirst, kSessions) << "every row was built at once";

    // Down the page, a screen at a time, as a reader scrolls.
    QScrollBar *page = h.find<QScrollArea>(u"focus-page-scroll"_s)->verticalScrollBar();
    for (int step = 0; step < 100 && page->value() < page->maximum(); ++step) {
        page->setValue(page->value() + page->pageStep());
        testing::settle();
    }
    const QStringList titles = trackedTitles();
    ASSERT_EQ(titles.size(), kSessions + 1) << "the tasks under the row of the uncategorised";
    EXPECT_TRUE(titles.contains(u"Görev 1"_s) && titles.contains(u"Görev 60"_s)) << titles.join(u", "_s).toStdString();

    // The strip opens at the newest chain; a card in the middle of the day is made once the
    // strip is moved to it.
    const QString middle = u"focus-chain-card-30"_s;
    const QString last = u"focus-chain-card-%1"_s.arg(kSessions - 1);
    EXPECT_EQ(h.find<QLabel>(u"focus-chain-count"_s)->text(), u"60 blok"_s);
    ASSERT_TRUE(h.find(last));
    EXPECT_FALSE(h.find(middle)) << "every card was built at once";
    auto *list = h.find<QScrollArea>(u"semantic-timeline-horizontal"_s);
    QScrollBar *strip = list->horizontalScrollBar();
    ASSERT_GT(strip->value(), 0);
    strip->setValue(strip->maximum() / 2);
    testing::settle();
    ASSERT_TRUE(h.find(middle));
    EXPECT_EQ(dynamic_cast<FocusChainSummaryCard *>(h.find(middle))->texts().title, u"Görev 31"_s);
    EXPECT_TRUE(h.find(last)) << "a card once made stays";
}

TEST(FocusPage, ValuesThatComeWhileThePageIsHiddenAreDrawnWhenItIsShown)
{
    FocusPageHarness h;
    h.task("Rapor");
    h.start();
    h.settleData();
    ASSERT_EQ(FocusPageHarness::titlesOf(h.tiles("focus-prioritization-grid")), QStringList{u"Rapor"_s});

    h.page->hide();
    h.task("Okuma");
    h.settleData();
    EXPECT_EQ(FocusPageHarness::titlesOf(h.tiles("focus-prioritization-grid")), QStringList{u"Rapor"_s});

    h.page->show();
    testing::settle();
    QStringList titles = FocusPageHarness::titlesOf(h.tiles("focus-prioritization-grid"));
    titles.sort();
    EXPECT_EQ(titles, (QStringList{u"Okuma"_s, u"Rapor"_s}));
}

TEST(FocusPage, RefreshesKeepTheContentUnderABanner)
{
    SteeredFuture<std::vector<Routine>> routines(routinesProvider, {});
    FocusPageHarness h({.bindings = {routines.binding()}, .beforeTeardown = {[&] { routines.release(); }}});
    h.task("Rapor");
    h.start();
    h.settleData();
    ASSERT_EQ(h.shows(), u"content"_s);
    EXPECT_EQ(h.banner(), QString());

    // A failed refresh keeps what was shown, with a button that refreshes again.
    routines.setMode(Mode::failing);
    h.container->invalidate(routinesProvider);
    ASSERT_TRUE(testing::waitUntil([&] { return !h.banner().isEmpty(); }));
    EXPECT_EQ(h.shows(), u"content"_s);
    EXPECT_EQ(h.banner(), u"Bazı Odak verileri yenilenemedi. Önceki veriler gösteriliyor."_s);
    EXPECT_EQ(FocusPageHarness::titlesOf(h.tiles("focus-prioritization-grid")), QStringList{u"Rapor"_s});
    auto *refresh = h.find<QAbstractButton>(u"focus-banner-retry"_s);
    ASSERT_TRUE(refresh && refresh->isVisibleTo(h.window.get()));

    // The refresh it runs is under way: the banner says so, without a button.
    routines.setMode(Mode::holding);
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return h.banner() == u"Odak verileri yenileniyor…"; })) << h.banner().toStdString();
    EXPECT_FALSE(refresh->isVisibleTo(h.window.get()));

    routines.release();
    EXPECT_TRUE(testing::waitUntil([&] { return h.banner().isEmpty(); })) << h.banner().toStdString();
    EXPECT_EQ(h.shows(), u"content"_s);
}

TEST(FocusPage, CandidateButtonsToggleTheTimerAndRowsOpenTheirTarget)
{
    FocusPageHarness h;
    const qint64 work = h.category("İş");
    const qint64 report = h.task("Rapor", {.categoryId = work, .plannedDate = startOfLocalDay(Instant::now())});
    const qint64 walk = h.routine("Yürüyüş", work);
    h.start();
    h.settleData();

    const auto tileOf = [&](const char *panel, const QString &key) -> FocusCandidateTile * {
        for (FocusCandidateTile *tile : h.tiles(panel))
            if (tile->objectName() == key)
                return tile;
        return nullptr;
    };
    const QString reportKey = u"focus-candidate-task-%1"_s.arg(report);
    const auto button = [&](const char *panel, const QString &key) {
        return tileOf(panel, key)->findChild<QAbstractButton *>(u"focus-candidate-timer"_s);
    };
    ASSERT_TRUE(tileOf("focus-today-plan", reportKey) && tileOf("focus-prioritization-grid", reportKey));
    EXPECT_EQ(button("focus-today-plan", reportKey)->toolTip(), u"Kronometreyi başlat"_s);

    // Started from the plan: the task's row turns to stop in both panels, the routine's does not.
    QTest::mouseClick(button("focus-today-plan", reportKey), Qt::LeftButton);
    testing::settle();
    EXPECT_EQ(h.timer().state().targetType(), TimerTargetType::task);
    EXPECT_EQ(h.timer().state().targetId(), report);
    EXPECT_EQ(button("focus-today-plan", reportKey)->toolTip(), u"Durdur"_s);
    EXPECT_EQ(button("focus-prioritization-grid", reportKey)->toolTip(), u"Durdur"_s);
    EXPECT_EQ(button("focus-today-plan", u"focus-candidate-routine-%1"_s.arg(walk))->toolTip(),
              u"Kronometreyi başlat"_s);

    // Stopped from the grid.
    QTest::mouseClick(button("focus-prioritization-grid", reportKey), Qt::LeftButton);
    testing::settle();
    EXPECT_FALSE(h.timer().state().targetType().has_value());
    EXPECT_EQ(button("focus-today-plan", reportKey)->toolTip(), u"Kronometreyi başlat"_s);

    // A press on the row's texts opens what it stands for.
    QTest::mouseClick(tileOf("focus-today-plan", reportKey)->findChild<QWidget *>(u"focus-candidate-title"_s),
                      Qt::LeftButton);
    QTest::mouseClick(tileOf("focus-prioritization-grid", u"focus-candidate-routine-%1"_s.arg(walk))
                          ->findChild<QAbstractButton *>(u"focus-candidate-open"_s),
                      Qt::LeftButton);
    EXPECT_EQ(h.opened, (std::vector<FocusNavigationTarget>{{FocusNavigationTargetKind::task, report},
                                                            {FocusNavigationTargetKind::routine, walk}}));

    // A start the timer refuses (the task went to the trash elsewhere) is told, not swallowed.
    h.files.execute(u"UPDATE tasks SET status = 'archived' WHERE id = ?"_s, {report});
    QTest::mouseClick(button("focus-today-plan", reportKey), Qt::LeftButton);
    EXPECT_FALSE(h.timer().state().targetType().has_value());
    EXPECT_EQ(SnackBarOverlay::of(h.page).currentMessage(),
              u"Kronometre başlatılamadı: Seçilen görev artık mevcut veya kullanılabilir değil."_s);
}

TEST(FocusPageScreenshot, WideAndNarrowWithARunningTimer)
{
    FocusPageHarness h({.creatorEnabled = true});
    const qint64 work = h.category("İş");
    const qint64 reports = h.category("Raporlar", work);
    const qint64 home = h.category("Ev");
    const Instant today = startOfLocalDay(Instant::now());
    const qint64 report = h.task("Çeyrek raporunu bitir", {.categoryId = reports, .plannedDate = today});
    const qint64 mail = h.task("Müşteri e-postalarını yanıtla", {.categoryId = work, .plannedDate = today});
    h.task("Faturaları öde", {.categoryId = home, .plannedDate = localMidnight(today.date().addDays(-2))});
    h.task("Taşınma listesi", {.categoryId = home});
    h.routine("Sabah yürüyüşü", home);
    h.routine("İngilizce kelime", work);
    h.trackedToday(report, 150, 50 * 60, reports);
    h.trackedToday(mail, 95, 20 * 60, work);
    h.trackedToday(report, 70, 35 * 60, reports);
    h.start(QSize(1400, 900));
    h.settleData();
    h.timer().start(storedTask(h, mail));
    h.passSeconds(150);
    ASSERT_EQ(h.shows(), u"content"_s);

    QWidget *content = h.find(u"focus-page-content"_s);
    h.screenshot(*h.window, u"focus-page-wide"_s);
    h.screenshot(*content, u"focus-page-wide-full"_s);
    h.window->resize(700, 900);
    testing::settle();
    h.screenshot(*h.window, u"focus-page-narrow"_s);
    h.screenshot(*content, u"focus-page-narrow-full"_s);
}

} // namespace orvel::focus_page_test
