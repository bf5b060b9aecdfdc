/*
 * Checks how an overtime score becomes a colour, a badge and a tinted text. Two colour functions
 * are tested by themselves with worked values, and the badge widget is then compared with the same
 * functions. The badge appears from a score of 30, whereas the text tint starts with any positive
 * score. Widget tests put an application theme in place before they create a badge, because its
 * colour depends on it.
 */
#include "features/shared/planner/overtime_warning.h"
#include "features/shared/shared_components_fixture.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The score is the percentage of the way between the two colours, per channel and rounded. Dark at
// 50: red goes from 255 to 183 and gives 219, blue from 171 to 28 gives 99.5 and so 100.
TEST(OvertimeWarning, BadgeColourRunsFromTheErrorColourToRed900)
{
    const struct {
        const OrvelTheme &theme;
        int score;
        QColor color;
    } cases[] = {
        {OrvelTheme::light(), 30, QColor(185, 27, 27)},  // #BA1A1A 30 % of the way to #B71C1C
        {OrvelTheme::light(), 100, QColor(0xB7, 0x1C, 0x1C)},
        {OrvelTheme::dark(), 30, QColor(233, 134, 128)}, // #FFB4AB 30 % of the way
        {OrvelTheme::dark(), 50, QColor(219, 104, 100)},
        {OrvelTheme::dark(), 100, QColor(0xB7, 0x1C, 0x1C)},
        {OrvelTheme::dark(), 140, QColor(0xB7, 0x1C, 0x1C)}, // clamped
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.theme.isDark() ? "dark " : "light ") << c.score);
        EXPECT_EQ(overtime::badgeColor(c.theme, c.score), c.color);
    }
}

TEST(OvertimeWarning, ShowsABadgeFromThirtyWithItsTextAndExplanation)
{
    // 29 and 30 sit on either side of the threshold. The compact flag changes only the lettering
    // of the text, not the score at which it appears.
    const struct {
        int score;
        bool compact;
        const char *text; // null: nothing shown
    } cases[] = {
        {0, true, nullptr},
        {29, true, nullptr},
        {29, false, nullptr},
        {30, true, "Süre uyarısı · 30/100"},
        {30, false, "SÜRE UYARISI · 30/100"},
        {100, false, "SÜRE UYARISI · 100/100"},
    };
    const testing::ScopedApplicationTheme theme(OrvelTheme::dark());
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.score << (c.compact ? " compact" : ""));
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        // The layout hands the badge to the row, which deletes it at the end of each pass.
        auto *badge = new OvertimeWarning(OvertimeSignal(c.score), c.compact);
        layout->addWidget(badge);
        row.show();
        QApplication::processEvents();
        if (!c.text) {
            // Below the threshold the badge takes up no room and has no label, so the checks
            // further down must be skipped.
            EXPECT_EQ(badge->size(), QSize(0, 0));
            EXPECT_FALSE(badge->textLabel());
            EXPECT_TRUE(badge->toolTip().isEmpty());
            continue;
        }
        ASSERT_TRUE(badge->textLabel());
        // The expected texts hold Turkish letters as UTF-8 bytes, so a Latin-1 conversion would
        // garble them.
        EXPECT_EQ(badge->textLabel()->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(badge->textLabel()->font().bold());
        EXPECT_EQ(badge->textLabel()->palette().color(QPalette::WindowText), badge->color());
        EXPECT_EQ(badge->color(), overtime::badgeColor(OrvelTheme::dark(), c.score));
        EXPECT_EQ(badge->toolTip(), u"Uyarı puanı: "_s + QString::number(c.score)
                                        + u"/100. Öncelik ile tahmini süreye ya da sabit referans eşiğine göre "
                                          "hesaplanan sezgisel uyarıdır; ölçülen üretkenlik değildir."_s);
        EXPECT_GE(badge->width(), badge->textLabel()->sizeHint().width()) << "the text is not cut";
    }
}

TEST(OvertimeWarning, FollowsTheThemeItIsShownIn)
{
    // Declared outside the inner block so that the row and its badge outlive the light theme they
    // were created under.
    std::unique_ptr<QWidget> row;
    OvertimeWarning *badge = nullptr;
    {
        const testing::ScopedApplicationTheme theme(OrvelTheme::light());
        row = std::make_unique<QWidget>();
        badge = new OvertimeWarning(OvertimeSignal(30), true, row.get());
        row->show();
        EXPECT_EQ(badge->color(), QColor(185, 27, 27));
    }
    const testing::ScopedApplicationTheme theme(OrvelTheme::dark());
    // Gives the theme change a chance to reach the existing badge before its colour is read.
    QApplication::processEvents();
    EXPECT_EQ(badge->color(), QColor(233, 134, 128));
    // The label has its own palette entry, so it is checked apart from the badge's colour.
    EXPECT_EQ(badge->textLabel()->palette().color(QPalette::WindowText), QColor(233, 134, 128));
}

TEST(OvertimeTextColor, TintsAnyPositiveScoreByAThirdAndReachesTheErrorColourAt100)
{
    // The expected values follow 35 % plus 65 % of the score, with the score capped at 100: 1
    // gives 35.65 %, 50 gives 67.5 %. Zero and negative scores get no tint, so there is a visible
    // jump between 0 and 1.
    const struct {
        const OrvelTheme &theme;
        int score;
        QColor color;
    } cases[] = {
        {OrvelTheme::dark(), 0, QColor(0x9A, 0xA1, 0xAA)},   // the plain medium body colour
        {OrvelTheme::dark(), -3, QColor(0x9A, 0xA1, 0xAA)},
        {OrvelTheme::dark(), 1, QColor(190, 168, 170)},      // 35.65 % of the way to #FFB4AB
        {OrvelTheme::light(), 1, QColor(132, 81, 88)},       // 35.65 % of the way to #BA1A1A
        {OrvelTheme::light(), 50, QColor(159, 54, 58)},      // 67.5 %
        {OrvelTheme::light(), 100, QColor(0xBA, 0x1A, 0x1A)},
        {OrvelTheme::light(), 250, QColor(0xBA, 0x1A, 0x1A)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.theme.isDark() ? "dark " : "light ") << c.score);
        EXPECT_EQ(overtimeTextColor(c.theme, c.score), c.color);
    }
    // A widget's colour comes from the theme of its palette.
    QWidget onDark;
    onDark.setPalette(OrvelTheme::dark().palette());
    EXPECT_EQ(overtimeTextColor(onDark, 1), QColor(190, 168, 170));
}

TEST(OvertimeWarning, Screenshot)
{
    for (const OrvelTheme *theme : {&OrvelTheme::dark(), &OrvelTheme::light()}) {
        testing::ComponentPage page(*theme, 560);
        // 29 shows the tinted text without a badge, 30 is the first score with one, and 100 is the
        // end of both colour scales.
        for (const int score : {29, 30, 65, 100}) {
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *figure = new QLabel(u"Puan %1 · 2 sa 40 dk"_s.arg(score));
            // Starts from the label's current palette so that only the text colour changes.
            QPalette tinted = figure->palette();
            tinted.setColor(QPalette::WindowText, overtimeTextColor(*theme, score));
            figure->setPalette(tinted);
            layout->addWidget(figure);
            layout->addWidget(new OvertimeWarning(OvertimeSignal(score), true));
            layout->addWidget(new OvertimeWarning(OvertimeSignal(score), false));
            // Takes the spare width, so the label and the badges keep their natural size at the
            // left.
            layout->addStretch(1);
            page.add(row);
        }
        page.show();
        page.screenshot(theme->isDark() ? u"overtime-warning-dark"_s : u"overtime-warning-light"_s);
    }
}

} // namespace
} // namespace orvel
