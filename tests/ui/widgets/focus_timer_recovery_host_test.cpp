/*
 * Checks the elapsed time format and the card that the host shows for a protected timer row. The
 * row is inserted before the host is built; the card is then clicked with the mouse, and the
 * record is discarded through the provider's controller, which must hide the card.
 */
#include "providers/focus/focus_timer_container.h"
#include "ui/widgets/focus_timer_recovery_host.h"
#include "ui/widgets/widget_screenshot.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

TEST(RecoveryElapsedText, ShowsHoursMinutesAndSecondsWithTwoDigitsAtLeast)
{
    // 3909 seconds are 1 hour, 5 minutes and 9 seconds. 360000 seconds are 100 hours: hours do not
    // roll over into days and may take a third digit.
    EXPECT_EQ(recoveryElapsedText(0s), u"00:00:00"_s);
    EXPECT_EQ(recoveryElapsedText(3909s), u"01:05:09"_s);
    EXPECT_EQ(recoveryElapsedText(600s), u"00:10:00"_s);
    EXPECT_EQ(recoveryElapsedText(360000s), u"100:00:00"_s);
}

TEST(FocusTimerRecoveryHost, AProtectedRowShowsTheBannerThatOpensTheRecoveryAndLeavesWithIt)
{
    testing::FocusTimerContainer c;
    const qint64 task = c.files.insertTaskRow(u"Raporu bitir"_s, u"completed"_s);
    // The 600 elapsed seconds match the ten minutes between the two times, and the card shows them
    // as 00:10:00.
    c.files.execute(u"INSERT INTO active_timer (id, target_type, target_id, started_at, elapsed_seconds, "
                  "last_observed_at, target_title_snapshot) VALUES (1, 'task', ?, '2026-03-16T08:00:00.000Z', 600, "
                  "'2026-03-16T08:10:00.000Z', 'Raporu bitir')"_s,
                  {task});
    ProviderContainer &container = c.container;

    int opened = 0;
    FocusTimerRecoveryHost host(container, new QLabel(u"Zaman geçmişi"_s), [&] { ++opened; });
    host.resize(900, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    auto *card = host.findChild<QWidget *>(u"desktop-timer-recovery-surface"_s);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    EXPECT_LE(card->width(), 390);
    // QRect::right() is the last column inside, so a card ending at 883 in the 900 wide host
    // leaves 900 - 883 - 1 = 16.
    EXPECT_GE(host.width() - card->geometry().right() - 1, 16);
    EXPECT_GE(host.height() - card->geometry().bottom() - 1, 16);
    QStringList texts;
    for (const QLabel *label : card->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"Raporu bitir"_s));
    EXPECT_TRUE(texts.contains(u"Kronometre kaydı korunuyor · 00:10:00"_s));
    EXPECT_TRUE(testing::saveScreenshot(host, u"focus_timer_recovery_banner"_s));

    auto *open = card->findChild<QToolButton *>(u"desktop-timer-recovery-open"_s);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->toolTip(), u"Korunan kronometre kaydını incele"_s);
    QTest::mouseClick(open, Qt::LeftButton);
    // The button and the card's own surface each open the recovery once; a button click that also
    // counted for the card would make 3.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(opened, 2);

    container.controller(focusTimerProvider)->discardRecoveryTimer();
    // Runs pending events first, so a card that hides on a later event loop turn is hidden by the
    // check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(card->isVisible());
}

} // namespace
} // namespace orvel
