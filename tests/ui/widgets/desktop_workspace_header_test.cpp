/*
 * Checks the sizes and behaviour of workspace widgets in windows that are really shown. Most tests
 * wait for the window to be exposed before they read geometry, as layouts have been applied by
 * then. The search field is driven through a probe that records its callbacks, and the snack bar
 * gets a scheduler that only collects its actions, so no test waits for a real duration.
 */
#include "ui/widgets/desktop_workspace_header.h"
#include "ui/widgets/desktop_workspace_hint.h"
#include "ui/widgets/desktop_workspace_search_field.h"
#include "ui/widgets/desktop_workspace_button_style.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

TEST(DesktopWorkspaceHeader, KeysItsRowsByTheHeaderIdAndStacksThemWithTheirGaps)
{
    // The two rows get different fixed heights, so a swapped or stretched row would show in the
    // sums below.
    QWidget page;
    auto *primary = new QPushButton(u"Görevler"_s);
    auto *secondary = new QPushButton(u"Filtre"_s);
    primary->setFixedHeight(30);
    secondary->setFixedHeight(40);
    auto *header = new DesktopWorkspaceHeader(u"task"_s, primary, secondary, &page);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(header);
    // The stretch takes the spare height of the page, which leaves the header at the height it
    // asks for.
    column->addStretch(1);
    page.resize(600, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    EXPECT_EQ(page.findChild<QWidget *>(u"task-workspace-header-primary"_s), primary);
    EXPECT_EQ(page.findChild<QWidget *>(u"task-workspace-header-secondary"_s), secondary);
    EXPECT_EQ(primary->width(), 600);
    EXPECT_EQ(secondary->width(), 600);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a primary row at y
    // 0 ends at 29, the secondary starts at 42, and 42 - 29 - 1 = 12.
    EXPECT_EQ(secondary->y() - primary->geometry().bottom() - 1, 12);
    EXPECT_EQ(header->height(), 30 + 12 + 40 + 14); // only what the rows need
}

// Holds a shown search field together with what its two callbacks reported. The callbacks capture
// `this`, so the probe must stay where it was built.
struct SearchFieldProbe {
    SearchFieldProbe()
        : field(u"task-search"_s, u"Görev ara  Ctrl+F"_s, [this](const QString &text) { edits << text; },
                [this] { ++clears; })
    {
        // Only the width is chosen here; the height passed on is the field's own, which the test
        // then checks.
        field.resize(320, field.height());
        field.show();
        // A constructor cannot use the ASSERT macros, so a window that is not exposed is reported
        // and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&field));
    }
    // Tells the clear button from other tool buttons in the field by the tooltip of its default
    // action; null if there is none.
    QToolButton *clearButton() const
    {
        for (auto *button : field.findChildren<QToolButton *>()) {
            if (button->defaultAction() && button->defaultAction()->toolTip() == u"Aramayı temizle"_s)
                return button;
        }
        return nullptr;
    }
    bool clearShown() const
    {
        const QToolButton *button = clearButton();
        return button && button->isVisible();
    }

    // Declared before the field, so that both exist before its callbacks can run and are destroyed
    // after it.
    QStringList edits;
    int clears = 0;
    DesktopWorkspaceSearchField field;
};

TEST(DesktopWorkspaceSearchField, ShowsTheClearButtonByThePagesQueryNotByTheFieldsText)
{
    SearchFieldProbe probe;
    EXPECT_EQ(probe.field.objectName(), u"task-search"_s);
    EXPECT_EQ(probe.field.height(), 40);
    EXPECT_EQ(probe.field.placeholderText(), u"Görev ara  Ctrl+F"_s); // two blanks kept
    EXPECT_FALSE(probe.clearShown());

    // Typing reports each edit; the button waits for the page to take the query.
    probe.field.setFocus();
    // Each key reports the whole text so far, so two keys give "r" and then "ra".
    QTest::keyClicks(&probe.field, u"ra"_s);
    EXPECT_EQ(probe.edits, (QStringList{u"r"_s, u"ra"_s}));
    EXPECT_FALSE(probe.clearShown());
    probe.field.setQuery(u"ra"_s);
    EXPECT_TRUE(probe.clearShown());

    // A query shows the button even before the field has the focus, whatever it holds.
    probe.field.clearFocus();
    // Empties the field while the query is set, so the button can only be shown because of the
    // query.
    probe.field.setText({});
    probe.field.setQuery(u"rapor"_s);
    EXPECT_TRUE(probe.clearShown());
    QTest::mouseClick(probe.clearButton(), Qt::LeftButton);
    EXPECT_EQ(probe.clears, 1);
    // The reverse case: the field holds text but the query is empty, and the button must go.
    probe.field.setText(u"yazılı"_s);
    probe.field.setQuery({});
    EXPECT_FALSE(probe.clearShown());
    EXPECT_EQ(probe.edits.size(), 2); // programmatic changes are not edits
}

TEST(DesktopWorkspaceHint, StaysOneLine40PixelsHighAndCutsTheMessageWhenShort)
{
    const QString message =
        u"Sıralamak için tutamacı sürükleyin. Alt kategori yapmak için klasör simgesini başka bir kategorinin üzerine bırakın."_s;
    // The wide hint has room for the whole message, the narrow one must cut it.
    for (const int width : {1400, 260}) {
        SCOPED_TRACE(width);
        DesktopWorkspaceHint hint(message);
        hint.setObjectName(u"category-help"_s);
        // Asks for a height of 80, so the 40 read below is a height the hint keeps by itself.
        hint.resize(width, 80);
        hint.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&hint));
        EXPECT_EQ(hint.height(), 40);
        const QString shown = hint.message()->displayedText();
        if (width == 1400) {
            EXPECT_EQ(shown, message);
            continue;
        }
        EXPECT_TRUE(shown.endsWith(u"…"_s)) << shown.toStdString();
        // Without its last character, the "…", the shown text must be an unchanged beginning of
        // the message.
        EXPECT_TRUE(message.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_LE(hint.message()->fontMetrics().horizontalAdvance(shown), hint.message()->width());
    }
}

TEST(DesktopWorkspaceSecondaryButtonStyle, Is40PixelsHighAndFillsTheWidthItIsGiven)
{
    QWidget row;
    auto *button = new QPushButton(u"Liste"_s, &row);
    desktopWorkspaceSecondaryButtonStyle(row.palette()).applyTo(*button);
    auto *layout = new QVBoxLayout(&row);
    // With no margins the button can take all 240 pixels of the row.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addStretch(1);
    row.resize(240, 100);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_EQ(button->height(), 40);
    EXPECT_EQ(button->width(), 240);
}

TEST(SnackBarOverlay, ShowsOneMessageAtATimeEachForItsDuration)
{
    QWidget window;
    window.resize(800, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> waiting;
    // Stands in for a timer: each action waits in the list until the test calls it, which counts
    // as the duration having passed.
    SnackBarOverlay &overlay = SnackBarOverlay::install(&window, [&](std::chrono::milliseconds duration, auto action) {
        waiting.emplace_back(duration, std::move(action));
    });
    auto *child = new QWidget(&window);
    EXPECT_EQ(&SnackBarOverlay::of(child), &overlay); // one per window

    overlay.showMessage(u"Birinci"_s, 4000ms);
    overlay.showMessage(u"İkinci"_s, 2000ms);
    EXPECT_EQ(overlay.currentMessage(), u"Birinci"_s);
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_GE(overlay.y(), window.height() / 2); // at the bottom
    // The second message is queued without an action of its own; its duration starts only when it
    // is shown.
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].first, 4000ms);
    waiting[0].second();
    EXPECT_EQ(overlay.currentMessage(), u"İkinci"_s);
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[1].first, 2000ms);
    waiting[0].second(); // a late second expiry of the first changes nothing
    EXPECT_EQ(overlay.currentMessage(), u"İkinci"_s);
    // Nothing is queued any more, so this expiry empties the message and hides the overlay.
    waiting[1].second();
    EXPECT_EQ(overlay.currentMessage(), QString());
    EXPECT_FALSE(overlay.isVisible());
}

} // namespace
} // namespace orvel
