/*
 * Tests the picker that proposes a column count from a menu or from a dialog with a number field.
 * PickerPage puts a picker on a page and records its proposals, so a test can tell a refused
 * choice from an accepted one. The picker only proposes: the owner changes the count through
 * setCount(). Dialog helpers such as type(), apply() and error() use the dialog stored by
 * openDialog(), which therefore has to be called first.
 */
#include "features/shared/document/columns/creator_column_count_picker.h"

#include "qstring_printing.h"
#include "features/shared/shared_components_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A picker on a page; every proposal it makes is written down.
struct PickerPage {
    explicit PickerPage(int count) : page(OrvelTheme::light(), 420)
    {
        picker = new CreatorColumnCountPicker(count, [this](int chosen) { proposed << chosen; });
        page.add(picker);
        page.show(520);
    }

    // Emits aboutToShow by hand so the entries can be read without opening the menu. Entries with
    // no text, such as a separator, are listed as a dash.
    QStringList menuEntries()
    {
        Q_EMIT picker->menu()->aboutToShow();
        QStringList entries;
        for (QAction *action : picker->menu()->actions())
            entries << (action->text().isEmpty() ? u"—"_s : action->text());
        return entries;
    }
    QDialog *openDialog()
    {
        picker->choose(CreatorColumnCountPicker::kCustomCount);
        dialog = page.page.findChild<QDialog *>(u"creator-column-count-dialog"_s);
        // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value; the
        // caller has to check the pointer itself.
        EXPECT_TRUE(dialog && QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }
    QLineEdit *type(const QString &text)
    {
        auto *field = dialog->findChild<QLineEdit *>(u"creator-column-count-input"_s);
        // Selecting everything first makes the typed text replace the old value; with an empty
        // text nothing is typed and the old value stays selected.
        field->selectAll();
        QTest::keyClicks(field, text);
        return field;
    }
    void apply(const QString &text)
    {
        type(text);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"creator-column-count-apply"_s), Qt::LeftButton);
        QApplication::processEvents();
    }
    QString error() const
    {
        auto *line = dialog->findChild<QLabel *>(u"creator-column-count-error"_s);
        return line->isVisibleTo(dialog) ? line->text() : QString();
    }
    bool dialogClosed() const { return !dialog || !dialog->isVisible(); }

    testing::ComponentPage page;
    CreatorColumnCountPicker *picker = nullptr;
    // Becomes null by itself if the dialog is deleted, which dialogClosed() counts as closed just
    // like a hidden one.
    QPointer<QDialog> dialog;
    QList<int> proposed;
};

TEST(CreatorColumnCountPicker, OffersOneToSixTheCurrentCountAndADialog)
{
    PickerPage nine(9);
    EXPECT_EQ(nine.picker->text(), u"9 sütun ▾"_s);
    EXPECT_EQ(nine.picker->toolTip(), u"Sütun sayısı"_s);
    EXPECT_EQ(nine.menuEntries(), (QStringList{u"1 sütun"_s, u"2 sütun"_s, u"3 sütun"_s, u"4 sütun"_s, u"5 sütun"_s,
                                               u"6 sütun"_s, u"9 sütun"_s, u"—"_s, u"Sayı belirle…"_s}));
    PickerPage three(3);
    // Six counts, the separator and the dialog entry make 8; the picker at 9 has one more for its
    // own count.
    EXPECT_EQ(three.menuEntries().size(), 8) << "no extra entry for a count the menu already offers";
    nine.page.screenshot(u"creator_column_count_picker"_s);
}

TEST(CreatorColumnCountPicker, ProposesOnlyANewCountWhileEnabled)
{
    PickerPage f(3);
    // The current count 3 is no proposal, 5 is, and 2 comes while the picker is disabled, so only
    // 5 is recorded.
    f.picker->choose(3);
    f.picker->choose(5);
    f.picker->setEnabled(false);
    f.picker->choose(2);
    EXPECT_EQ(f.proposed, QList<int>{5});
}

TEST(CreatorColumnCountPicker, TheDialogRefusesWhatIsNoPositiveCountWithinTheLayoutLimit)
{
    // The 25-digit number is too large even for a 64-bit integer and gets the message for a
    // non-number, while 524289 is readable but one above the largest accepted count, 524288.
    const std::pair<QString, QString> refused[] = {
        {u"0"_s, u"Pozitif bir tam sayı girin."_s},
        {u""_s, u"Pozitif bir tam sayı girin."_s},
        {u"1234567890123456789012345"_s, u"Pozitif bir tam sayı girin."_s},
        {u"524289"_s, u"Bu sayı düzenin 1 MiB sınırını aşıyor."_s},
    };
    PickerPage f(2);
    f.openDialog();
    ASSERT_TRUE(f.dialog);
    EXPECT_EQ(f.dialog->findChild<QLineEdit *>(u"creator-column-count-input"_s)->text(), u"2"_s);
    for (const auto &[text, message] : refused) {
        SCOPED_TRACE(text.toStdString());
        f.apply(text);
        EXPECT_EQ(f.error(), message);
        EXPECT_FALSE(f.dialogClosed());
    }
    EXPECT_EQ(f.type(u"12a"_s)->text(), u"12"_s) << "the field takes digits only";
    f.apply(u"524289"_s);
    f.page.screenshot(u"creator_column_count_dialog_refused"_s);
    EXPECT_TRUE(testing::saveScreenshot(*f.dialog, u"creator_column_count_dialog"_s));

    f.apply(u"524288"_s);
    EXPECT_TRUE(f.dialogClosed());
    EXPECT_EQ(f.proposed, QList<int>{524288});
}

TEST(CreatorColumnCountPicker, DropsTheDialogsAnswerWhenTheOwnerChangedTheCountMeanwhile)
{
    PickerPage f(2);
    f.openDialog();
    // The dialog was opened for a count of 2. Once the owner sets 4, the answer 7 belongs to an
    // outdated question: the dialog closes and nothing is proposed.
    f.picker->setCount(4);
    f.apply(u"7"_s);
    EXPECT_TRUE(f.dialogClosed());
    EXPECT_TRUE(f.proposed.isEmpty());
}

} // namespace
} // namespace orvel
