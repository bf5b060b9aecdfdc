/*
 * Runs the app tour in a real window and checks its pages, its telemetry and its three ways out.
 * Each test builds an OpenTour, which shows a window, opens the tour over it and counts the finish
 * callbacks. Tests press buttons by object name, compare the visible page with the expected texts,
 * then look at the recorded events and at whether the dialog is gone. The loops build a fresh
 * OpenTour per pass, so events and counts start from zero.
 */
#include "providers/provider_test_support.h"
#include "ui/widgets/widget_screenshot.h"
#include "ui/theme/scoped_application_theme.h"
#include "application/recording_telemetry.h"
#include "features/shared/onboarding/app_tour_dialog.h"

#include <QDialog>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// expectPage reads bullets 0 to 2, so a page needs three of them here.
struct PageTexts {
    QString title;
    QString body;
    QStringList bullets;
};

const PageTexts kToday{u"Gününüzü tek yerde yönetin"_s,
                       u"Bugün ekranı, yapılması gereken görevleri ve rutinleri önünüze getirir."_s,
                       {u"Görev ve rutinleri ayrı ayrı görün"_s, u"Geciken işleri gözden kaçırmayın"_s,
                        u"Bugünün odağını seçin"_s}};
const PageTexts kTimer{u"Çalışma sürenizi ölçün"_s,
                       u"Bir görev, rutin, kategori veya içerik için kronometre başlatın; Orvel süreyi ilgili hedefte "
                       "toplar."_s,
                       {u"Kronometre uygulama boyunca görünür kalır"_s, u"Çalışan kaydı durdurmadan düzenleyebilirsiniz"_s,
                        u"Odak ekranında ilerlemenizi inceleyebilirsiniz"_s}};
// The third page depends on syncEnabled: these texts when it is true, kLocal when it is false. The
// two pages before it are the same either way.
const PageTexts kSync{u"Cihaz değiştirince kaldığınız yerden devam edin"_s,
                      u"Orvel Sync isteğe bağlıdır. Görev, rutin ve çalışma kayıtlarınızı desteklenen cihazlarınızda "
                      "sürdürebilirsiniz; çevrimdışı değişiklikler bağlantı gelince eşitlenir."_s,
                      {u"Üstteki bulut simgesi Sync durumunu gösterir"_s,
                       u"Bekleyen değişiklikler bağlantı gelince devam eder"_s,
                       u"Bulut simgesinden istediğiniz an elle eşitleyebilirsiniz"_s}};
const PageTexts kLocal{u"Verileriniz önce bu cihazda"_s,
                       u"Orvel hesap açmadan çalışır. Kayıtlarınız yerel SQLite veritabanında tutulur."_s,
                       {u"Ayarlar’dan yedek dosyası oluşturabilirsiniz"_s, u"Yedeğinizi daha sonra geri yükleyebilirsiniz"_s,
                        u"Orvel Creator görünümünü istediğiniz zaman açabilirsiniz"_s}};

// The tour over a themed window, with the reporter's events and the closings counted.
struct OpenTour {
    // Both waits matter: visibility, sizes and clicks mean little until the window and then the
    // dialog are on screen. The callback captures this, so the object has to stay where it was
    // built.
    explicit OpenTour(bool syncEnabled, int windowHeight = 720)
    {
        window.resize(1000, windowHeight);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        dialog = showOrvelAppTour(&window, syncEnabled, [this] { ++finished; });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    template <class W = QWidget>
    W *find(const QString &name) const
    {
        // Gives null once the dialog is deleted or when the name is unknown. shown() copes with
        // that, but text() and click() need a widget that exists.
        return dialog ? dialog->findChild<W *>(name) : nullptr;
    }
    QString text(const QString &label) const { return find<QLabel>(label)->text(); }
    bool shown(const QString &name) const { return find(name) && find(name)->isVisible(); }
    void click(const QString &button)
    {
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // The page as the dialog shows it, its dots as their widths.
    void expectPage(const PageTexts &page, int index)
    {
        EXPECT_EQ(text(u"app-tour-title"_s), page.title);
        EXPECT_EQ(text(u"app-tour-body"_s), page.body);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(text(u"app-tour-bullet-%1"_s.arg(i)), page.bullets[i]);
            // The current page's dot is the wide one: for index 1 the widths are 7, 20 and 7.
            EXPECT_EQ(find(u"app-tour-dot-%1"_s.arg(i))->width(), i == index ? 20 : 7);
            EXPECT_EQ(find(u"app-tour-dot-%1"_s.arg(i))->height(), 7);
        }
        EXPECT_EQ(shown(u"app-tour-back"_s), index > 0);
        EXPECT_EQ(find<QPushButton>(u"app-tour-next"_s)->text(), index == 2 ? u"Orvel’i kullan"_s : u"İleri"_s);
        // The new texts may still have layout work queued; the scroll range is only meaningful
        // after it has run.
        QCoreApplication::processEvents();
        EXPECT_EQ(scrollRange(), 0) << "the window has room for the whole page";
    }
    int scrollRange() const { return find<QScrollArea>(u"app-tour-scroll"_s)->verticalScrollBar()->maximum(); }
    // Once the cross-fade is over, for a picture of the whole page.
    void screenshot(const QString &name)
    {
        // The effect sits on the parent of the bullets while the pages fade, so its removal marks
        // the end of the fade. A picture taken earlier would be half transparent.
        EXPECT_TRUE(testing::waitUntil([&] { return !find(u"app-tour-bullet-0"_s)->parentWidget()->graphicsEffect(); }));
        EXPECT_TRUE(testing::saveScreenshot(*dialog, name));
    }
    bool closed()
    {
        // A plain processEvents() leaves deleteLater() requests pending here, so they are
        // delivered by hand. The QPointer then turns null if the dialog was due for deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !dialog;
    }

    // Members are built in this order and destroyed in reverse, so the theme and the telemetry
    // stand before the window opens and outlast it.
    const testing::ScopedApplicationTheme theme{OrvelTheme::dark()};
    testing::RecordingTelemetry telemetry;
    QWidget window;
    QPointer<QDialog> dialog;
    int finished = 0;
};

TEST(AppTourDialog, ThreePagesForwardAndBackThenFinishingRecordsCompleted)
{
    for (const bool sync : {false, true}) {
        SCOPED_TRACE(sync ? "sync" : "local");
        OpenTour tour(sync);
        ASSERT_TRUE(tour.dialog);
        EXPECT_EQ(tour.dialog->objectName(), u"orvel-app-tour"_s);
        EXPECT_TRUE(tour.dialog->isModal());
        EXPECT_EQ(tour.telemetry.entries, QStringList{u"tour_started=1"_s});
        EXPECT_LE(tour.find(u"app-tour-body"_s)->width(), 480);

        tour.expectPage(kToday, 0);
        // The first two pages look the same in both passes, so one picture of each is enough; the
        // third is saved under a name for each variant.
        if (!sync)
            tour.screenshot(u"app_tour_page_1"_s);
        tour.click(u"app-tour-next"_s);
        tour.expectPage(kTimer, 1);
        if (!sync)
            tour.screenshot(u"app_tour_page_2"_s);
        tour.click(u"app-tour-next"_s);
        tour.expectPage(sync ? kSync : kLocal, 2);
        tour.screenshot(sync ? u"app_tour_page_3_sync"_s : u"app_tour_page_3_local"_s);
        tour.click(u"app-tour-back"_s);
        tour.expectPage(kTimer, 1);
        tour.click(u"app-tour-next"_s);
        // Reaching the last page, even twice, does not finish the tour. Only the next press on the
        // same button does.
        EXPECT_EQ(tour.finished, 0);

        tour.click(u"app-tour-next"_s);
        EXPECT_TRUE(tour.closed());
        EXPECT_EQ(tour.finished, 1);
        // The whole list is compared, so an event recorded for paging back and forth would fail
        // here.
        EXPECT_EQ(tour.telemetry.entries, (QStringList{u"tour_started=1"_s, u"tour_completed=1"_s}));
    }
}

// Escape used to do nothing; it skips as "Atla" does. The window's close still ends nothing.
TEST(AppTourDialog, AtlaOrEscapeEndsItEarlyAndThatRecordsSkipped)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Atla");
        OpenTour tour(false);
        tour.click(u"app-tour-next"_s);
        tour.dialog->close();
        QCoreApplication::processEvents();
        // closed() also flushes pending deletions, so a close that only scheduled the dialog's
        // removal would be noticed.
        EXPECT_FALSE(tour.closed()) << "the window's close does not end the tour";
        EXPECT_EQ(tour.telemetry.entries, QStringList{u"tour_started=1"_s});

        // The key goes to a button inside the dialog, so Escape has to work while a child widget
        // receives the keys.
        if (escape)
            QTest::keyClick(tour.find(u"app-tour-next"_s), Qt::Key_Escape);
        else
            tour.click(u"app-tour-skip"_s);
        QCoreApplication::processEvents();
        EXPECT_TRUE(tour.closed());
        EXPECT_EQ(tour.finished, 1);
        EXPECT_EQ(tour.telemetry.entries, (QStringList{u"tour_started=1"_s, u"tour_skipped=1"_s}));
    }
}

// expectPage is left out here because it demands a scroll range of zero, while a 300 pixel window
// must produce a positive one.
TEST(AppTourDialog, InAShortWindowThePageScrollsAboveTheActions)
{
    OpenTour tour(true, 300);
    tour.click(u"app-tour-next"_s);
    tour.click(u"app-tour-next"_s);
    QCoreApplication::processEvents();
    EXPECT_LE(tour.dialog->height(), 300);
    EXPECT_GT(tour.scrollRange(), 0);
    const QWidget *next = tour.find(u"app-tour-next"_s);
    // The point at the button's own height is its lower edge. Mapped into the dialog it must not
    // lie below the dialog's bottom, or the button would be cut off.
    EXPECT_LE(next->mapTo(tour.dialog, QPoint(0, next->height())).y(), tour.dialog->height());
}

} // namespace
} // namespace orvel
