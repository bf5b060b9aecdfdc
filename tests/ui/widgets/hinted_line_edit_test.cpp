#include "ui/widgets/desktop_workspace_search_field.h"
#include "ui/widgets/hinted_line_edit.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kSearchHint = u"Görev ara  Ctrl+F"_s;
const QString kQuickAddHint = u"Yeni görev · < ile kategori/platform/etiket ata"_s;

// Whole parts while they fit, then the first part's whole words with "…", then nothing.
TEST(FittedHint, NeverCutsInsideAWord)
{
    const QFontMetrics metrics(QFont(u"Noto Sans"_s, 10));
    // The narrowest width that shows `text` whole.
    const auto width = [&](const QString &text) {
        int room = metrics.horizontalAdvance(text);
        while (metrics.elidedText(text, Qt::ElideRight, room) != text)
            ++room;
        return room;
    };
    const struct {
        QString hint;
        int width;
        QString shown;
    } cases[] = {
        {kSearchHint, width(kSearchHint), kSearchHint},
        {kSearchHint, width(kSearchHint) - 1, u"Görev ara"_s},
        {kSearchHint, width(u"Görev ara"_s), u"Görev ara"_s},
        {kSearchHint, width(u"Görev ara"_s) - 1, u"Görev…"_s},
        {kSearchHint, width(u"Görev…"_s) - 1, QString()},
        {kQuickAddHint, width(kQuickAddHint) - 1, u"Yeni görev"_s},
        {u"Bir  iki · üç"_s, width(u"Bir  iki · üç"_s) - 1, u"Bir  iki"_s},
        {u"Tek"_s, width(u"Tek"_s) - 1, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hint.toStdString() + " in " + std::to_string(c.width));
        EXPECT_EQ(fittedHint(c.hint, metrics, c.width), c.shown);
    }
}

// The box follows its width and the clear button that takes room from the hint; the whole
// hint stays for assistive tools.
TEST(HintedLineEdit, RefitsToTheRoomLeftByWidthAndIcons)
{
    DesktopWorkspaceSearchField field(u"task-search"_s, kSearchHint, {}, {});
    field.resize(400, 40);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    EXPECT_EQ(field.placeholderText(), kSearchHint);
    EXPECT_EQ(field.accessibleDescription(), kSearchHint);

    field.resize(136, 40);
    EXPECT_EQ(field.placeholderText(), u"Görev ara"_s);
    EXPECT_EQ(field.hint(), kSearchHint);

    // The narrowest width that shows the whole hint: the clear button then leaves too little.
    int wide = 136;
    while (field.placeholderText() != kSearchHint && wide < 400)
        field.resize(++wide, 40);
    ASSERT_EQ(field.placeholderText(), kSearchHint);
    field.setQuery(u"ra"_s);
    EXPECT_EQ(field.placeholderText(), u"Görev ara"_s);
    field.setQuery(QString());
    EXPECT_EQ(field.placeholderText(), kSearchHint);
}

} // namespace
} // namespace orvel
