/*
 * Runs the find and replace panel as a user meets it, in a real window with simulated keys, clicks
 * and clipboard. Input goes to the panel's child widgets, found by object name, and the tests read
 * back labels, button states and the document's texts. The confirmation is the real dialog, whose
 * answer travels back through the callback it was given. Several tests also save a picture, and
 * fail if it cannot be written.
 */
#include "editor/editor_screenshots.h"
#include "editor/find/editor_find_field.h"
#include "editor/find/editor_find_panel.h"
#include "editor/find/editor_replace_all_dialog.h"
#include "editor/find/find_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::find_test;

namespace {

// The panel in a window of its own, opened as Ctrl+H opens it.
struct PanelFixture : FindFixture {
    // The host is set up before the panel is built and find is opened. The window must be shown
    // and active first, since the tests rely on keyboard focus, and finishFrame() then lets the
    // delayed focus change happen. The active check is an EXPECT because the ASSERT macros return
    // from the function and cannot be used in a constructor.
    explicit PanelFixture(bool allowReplace = true)
    {
        host.replaceAllowed = allowReplace;
        host.presentConfirmation = [this](const EditorReplaceAllConfirmation &confirmation,
                                          std::function<void(bool)> answer) {
            presentEditorReplaceAllDialog(&window, confirmation, std::move(answer));
        };
        panel = new EditorFindPanel(find(), allowReplace, &window);
        auto *const layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        layout->addStretch();
        window.resize(560, 280);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        find().openFind(true);
        host.finishFrame();
    }

    // Gives null when no such child exists. One test uses that to show that the replace widgets
    // are absent, while count() reads the label directly and needs it to be there.
    template <class Widget>
    Widget *child(const char *name)
    {
        return window.findChild<Widget *>(QString::fromLatin1(name));
    }
    EditorFindField *query() { return child<EditorFindField>("creator-find-query"); }
    QString count() { return child<QLabel>("creator-find-count")->text(); }
    QDialog *confirmation() { return window.findChild<QDialog *>(u"creator-replace-confirmation"_s); }
    // What the window shows once its layout has settled.
    bool picture(const QString &name)
    {
        QTest::qWait(20);
        return editor_test::savePicture(window.grab().toImage(), name);
    }

    // The panel is a child of this window, which deletes it. As a member of the derived struct the
    // window is destroyed before the FindFixture base, so the panel goes before the find state it
    // was given.
    QWidget window;
    EditorFindPanel *panel = nullptr;
};

QStringList labelTexts(QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        texts.push_back(label->text());
    return texts;
}

} // namespace

TEST(EditorFindPanel, TypingFindsAndEnterStepsThroughTheMatches)
{
    PanelFixture f;
    ASSERT_TRUE(f.query()->hasFocus());
    QTest::keyClicks(f.query(), u"elma"_s);
    EXPECT_EQ(f.count(), u"1/3"_s);
    QTest::keyClick(f.query(), Qt::Key_Return);
    EXPECT_EQ(f.count(), u"2/3"_s);
    QTest::keyClick(f.query(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.count(), u"1/3"_s);
    // Stepping back from the first of three matches wraps round to the last.
    QTest::mouseClick(f.child<QWidget>("creator-find-previous"), Qt::LeftButton);
    EXPECT_EQ(f.count(), u"3/3"_s);
    EXPECT_EQ(f.query()->placeholderText(), u"Metin içinde ara"_s);
    EXPECT_TRUE(f.picture(u"find-panel-matches"_s));
}

TEST(EditorFindPanel, AMultiLineQueryFindsNothingAndSaysWhy)
{
    PanelFixture f;
    // The line break comes in by pasting because Enter in this field steps to the next match. This
    // overwrites the application's clipboard.
    QApplication::clipboard()->setText(u"elma\nbir"_s);
    QTest::keyClick(f.query(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(f.query()->text(), u"elma\nbir"_s);
    EXPECT_EQ(f.count(), u"0/0"_s);
    EXPECT_EQ(f.child<QLabel>("creator-replace-status")->text(), u"Arama ve yeni metin tek satır olmalı."_s);
    EXPECT_FALSE(f.child<QPushButton>("creator-replace-current")->isEnabled());
    EXPECT_FALSE(f.child<QPushButton>("creator-replace-all")->isEnabled());

    // An edit that would leave half a surrogate pair is refused.
    f.query()->clear();
    f.query()->insert(QString(QChar(0xD83D)));
    EXPECT_EQ(f.query()->text(), QString());
}

TEST(EditorFindPanel, ReplaceAllConfirmsThenReplacesAsOneUndoStep)
{
    PanelFixture f;
    QTest::keyClicks(f.query(), u"elma"_s);
    QTest::keyClicks(f.child<QWidget>("creator-replace-text"), u"armut"_s);
    QTest::mouseClick(f.child<QWidget>("creator-replace-all"), Qt::LeftButton);
    // The click has already returned while the dialog is open, so the dialog does not block its
    // caller. The answer arrives later, when a button is clicked or the dialog is rejected.
    QDialog *const dialog = f.confirmation();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), u"Bu sütunda tümünü değiştir?"_s);
    EXPECT_TRUE(labelTexts(*dialog).contains(u"Metin: 3 eşleşme.\n\nAranan: elma\nYerine: armut\n\n"
                                             u"Diğer sütunlar etkilenmez. İşlem tek seferde geri alınabilir."_s));
    EXPECT_FALSE(f.child<QPushButton>("creator-replace-all")->isEnabled()); // while it is open
    EXPECT_TRUE(editor_test::savePicture(dialog->grab().toImage(), u"find-replace-all-confirmation"_s));

    QTest::mouseClick(dialog->findChild<QPushButton *>(u"creator-replace-all-confirm"_s), Qt::LeftButton);
    EXPECT_EQ(f.child<QLabel>("creator-replace-status")->text(), u"3 sonuç değiştirildi."_s);
    EXPECT_EQ(f.texts(), (QStringList{u"armut bir"_s, u"armut iki"_s, u"son armut"_s}));
    // The replacement contains no "elma", so the repeated search comes up empty.
    EXPECT_EQ(f.count(), u"0/0"_s);
    EXPECT_TRUE(f.picture(u"find-panel-replaced"_s));

    // One Ctrl+Z must bring back all three texts, the one in the table cell included.
    f.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.texts(), (QStringList{u"elma bir"_s, u"elma iki"_s, u"son elma"_s}));
}

TEST(EditorFindPanel, AnEmptyReplacementIsNamedAndCancellingChangesNothing)
{
    PanelFixture f;
    QTest::keyClicks(f.query(), u"elma"_s);
    // The replacement field was left empty. That is allowed, and the dialog has to say in words
    // that the matches will be removed.
    QTest::mouseClick(f.child<QWidget>("creator-replace-all"), Qt::LeftButton);
    QDialog *const dialog = f.confirmation();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(labelTexts(*dialog).join(u'|').contains(u"Yerine: (eşleşen metni kaldır)"_s));
    dialog->reject();
    EXPECT_TRUE(f.child<QPushButton>("creator-replace-all")->isEnabled());
    EXPECT_EQ(f.texts(), (QStringList{u"elma bir"_s, u"elma iki"_s, u"son elma"_s}));
}

TEST(EditorFindPanel, EnterInTheReplacementReplacesAndEscapeCloses)
{
    PanelFixture f;
    QTest::keyClicks(f.query(), u"elma"_s);
    QWidget *const replacement = f.child<QWidget>("creator-replace-text");
    // The focus is moved here so that the check after Escape means something: closing must take it
    // away from this field.
    replacement->setFocus();
    QTest::keyClicks(replacement, u"ayva"_s);
    QTest::keyClick(replacement, Qt::Key_Return);
    EXPECT_EQ(f.texts(), (QStringList{u"ayva bir"_s, u"elma iki"_s, u"son elma"_s}));
    // Two matches are left, and the one after the replaced match has become the current one.
    EXPECT_EQ(f.count(), u"1/2"_s);

    QTest::keyClick(replacement, Qt::Key_Escape);
    EXPECT_FALSE(f.find().isOpen());
    EXPECT_FALSE(replacement->hasFocus());
    // Closing asks the host once to give the keyboard back to the editor.
    EXPECT_EQ(f.host.keyboardRequests, 1);
}

TEST(EditorFindPanel, WithoutReplacingOnlyTheQueryBarIsShown)
{
    PanelFixture f(false);
    EXPECT_EQ(f.child<QWidget>("creator-replace-text"), nullptr);
    EXPECT_EQ(f.child<QWidget>("creator-find-panel-scroll"), nullptr);
    EXPECT_EQ(f.query()->placeholderText(), u"Bu sütunda ara"_s);
    // Ctrl+H would normally bring up the replace row, but must do nothing when replacing is not
    // allowed.
    QTest::keyClick(f.query(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(f.find().replaceVisible());
    EXPECT_EQ(f.panel->reservedHeight(600), 44);
    EXPECT_TRUE(f.picture(u"find-panel-query-only"_s));
}
