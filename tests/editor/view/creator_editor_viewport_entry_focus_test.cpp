#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/creator_editor_table_host.h"
#include "editor/view/editor_view_fixture.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// Tables whose one cell is a line edit in the view: it holds the focus while it has it.
class FocusedCellTables : public CreatorEditorTableHost {
public:
    explicit FocusedCellTables(QWidget *viewport) : cell(new QLineEdit(viewport)) { cell->show(); }

    void placeTables(const CreatorEditorTableFrame &) override {}
    bool hasActiveComposition() const override { return false; }
    bool hasPendingTableChanges() const override { return false; }
    bool hasFocusedCell() const override { return cell->hasFocus(); }
    bool flushTables() override { return true; }
    void forgetPagedTables() override {}

    QLineEdit *cell;
};

} // namespace

TEST(CreatorEditorViewportEntryFocus, PreparedPagesGoInOnceATableCellGivesUpTheFocus)
{
    ViewFixture f({pdf_test::paragraph(u"Bir"_s), pdf_test::paragraph(u"İki"_s)});
    FocusedCellTables tables(f.view->viewport());
    f.view->setTableHost(&tables);
    auto *const elsewhere = new QLineEdit(f.view.get()); // focus that is neither the cell's nor the editor's
    elsewhere->show();
    tables.cell->setFocus();
    f.pump();
    ASSERT_TRUE(tables.cell->hasFocus());

    f.setPaperMode(true);
    // The pages are measured in a few frames, then wait for the cell.
    EXPECT_FALSE(f.pumpUntil([&] { return f.view->isPaperMode(); }, 500));

    elsewhere->setFocus();
    EXPECT_TRUE(f.pumpUntil([&] { return f.view->isPaperMode(); }, 2000));
}
