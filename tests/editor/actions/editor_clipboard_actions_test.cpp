/*
 * Follows copy, cut and paste from the key press or command through the in-memory clipboard to the
 * document, the messages shown and the keyboard requests. A native handler can be swapped in to
 * refuse, to throw, to return chosen data, or to change the document in the middle of a write. The
 * rule behind the cut tests is that text or a table leaves the document only after a successful
 * write and only if nothing overtook the cut meanwhile. The last test calls the decoding step
 * directly, without a fixture.
 */
#include "editor/actions/scripted_action_host.h"
#include "domain/document/clipboard/editor_clipboard_html_codec.h"
#include "editor/actions/editor_clipboard_forms_detail.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::actions_test;
using namespace orvel::editor_test;

namespace {

// "bir kalın söz" with "kalın" (4 to 9) bold.
struct BoldWord : ActionsFixture {
    // The word is still selected after the toggle, so a test can press copy or cut straight away.
    BoldWord() : ActionsFixture({u"bir kalın söz"_s})
    {
        select(4, 9);
        controller->toggleTextMark(DocumentTextMark::bold);
    }
};

// A native side that answers a write as the desktop does, after running `during`.
InMemoryEditorClipboard::NativeHandler writingAfter(InMemoryEditorClipboard &clipboard, std::function<void()> during)
{
    // The handler keeps a reference to the clipboard, which must outlive it, but its own copy of
    // the callback.
    return [&clipboard, during](const QString &method, const QVariantMap &arguments) {
        if (method == u"write") {
            // Runs before the write is stored and answered, so the waiting cut finds a document or
            // command state that changed under it.
            during();
            clipboard.storedText = arguments.value(u"text"_s).toString();
            // A write without HTML clears the stored HTML, so none from an earlier copy stays
            // beside the new text.
            clipboard.storedHtml = arguments.value(u"html"_s).isNull()
                ? std::nullopt
                : std::optional<QString>(arguments.value(u"html"_s).toString());
            return QVariant(true);
        }
        // Any other method, such as a read, is answered as an empty clipboard.
        return QVariant(QVariantMap{{u"text"_s, QVariant()}, {u"html"_s, QVariant()}, {u"htmlAvailable"_s, false}});
    };
}

} // namespace

TEST(EditorClipboardActions, CopyOfABoldWordOffersHtmlWithTheDocumentsMetadataAndMarkdownText)
{
    BoldWord f;
    f.press(Qt::Key_C, kCtrl);
    // The plain text shows no sign of the bold; only the HTML carries it.
    EXPECT_EQ(f.host.memoryClipboard.storedText, u"kalın"_s);
    ASSERT_TRUE(f.host.memoryClipboard.storedHtml);
    const QString &html = *f.host.memoryClipboard.storedHtml;
    // The selection 4 to 9 lies inside a row of 13 characters, so it touches neither end of the
    // line.
    EXPECT_TRUE(html.contains(u"data-orvel-starts-at-line-start=\"false\""_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"data-orvel-ends-at-line-end=\"false\""_s)) << html.toStdString();
    // Decoding must give back exactly the selected fragment, which is how a paste into the editor
    // keeps its structure.
    EXPECT_EQ(EditorClipboardHtmlCodec::decode(html), f.controller->selectedClipboardFragment());
    EXPECT_EQ(f.host.keyboardRequests, 1);

    // A whole list row carries its marker in the plain text.
    f.select(0, 13);
    f.controller->setListStyle(DocumentListStyle::bullet);
    f.press(Qt::Key_C, kCtrl);
    EXPECT_EQ(f.host.memoryClipboard.storedText, u"- bir kalın söz"_s);
    EXPECT_TRUE(f.host.memoryClipboard.storedHtml->contains(u"<ul"_s));
    EXPECT_EQ(EditorClipboardHtmlCodec::decode(*f.host.memoryClipboard.storedHtml),
              f.controller->selectedClipboardFragment());
}

TEST(EditorClipboardActions, CutOfPlainTextOffersNoHtmlWhileItsCopyDoes)
{
    ActionsFixture f({u"düz metin"_s});
    f.select(0, 3);
    f.press(Qt::Key_C, kCtrl);
    EXPECT_TRUE(f.host.memoryClipboard.storedHtml.has_value());

    // The copy left the selection in place, so this cuts the same "düz". Its write must also
    // replace the HTML the copy had stored.
    f.press(Qt::Key_X, kCtrl);
    EXPECT_EQ(f.host.memoryClipboard.storedText, u"düz"_s);
    EXPECT_EQ(f.host.memoryClipboard.storedHtml, std::nullopt);
    EXPECT_EQ(titles(*f.controller), QStringList{u" metin"_s});
    EXPECT_TRUE(f.host.messages.isEmpty());
}

TEST(EditorClipboardActions, PasteTellsWhyNothingCame)
{
    struct Case {
        const char *name;
        QVariantMap read;
        QString message;
    };
    // The htmlAvailable flag picks the message when there is no text: false means the clipboard is
    // empty, true means a format was announced but could not be used.
    const Case cases[] = {
        {"an empty clipboard",
         {{u"text"_s, QVariant()}, {u"html"_s, QVariant()}, {u"htmlAvailable"_s, false}},
         u"Pano boş."_s},
        {"HTML announced but not delivered, and no text",
         {{u"text"_s, QVariant()}, {u"html"_s, QVariant()}, {u"htmlAvailable"_s, true}},
         u"Pano biçimi geçersiz ve düz metin bulunamadı."_s},
        {"HTML with nothing usable and no text",
         {{u"text"_s, u""_s}, {u"html"_s, u"<p></p>"_s}, {u"htmlAvailable"_s, true}},
         u"Pano biçimi geçersiz ve düz metin bulunamadı."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionsFixture f({u"ab"_s});
        f.select(1, 1);
        // Gives the same answer to every method. It refers to the case, which lives in the array
        // for the whole loop.
        f.host.memoryClipboard.setNativeHandler([&c](const QString &, const QVariantMap &) { return c.read; });
        f.press(Qt::Key_V, kCtrl);
        EXPECT_EQ(f.host.messages, QStringList{c.message});
        EXPECT_EQ(titles(*f.controller), QStringList{u"ab"_s});
        // A paste that brought nothing must not ask for the keyboard, whereas a successful copy
        // does.
        EXPECT_EQ(f.host.keyboardRequests, 0);
    }
}

TEST(EditorClipboardActions, PasteTakesStructureFromHtmlAndMarkdownFromText)
{
    BoldWord f;
    f.press(Qt::Key_C, kCtrl);
    // Offset 13 is the end of the row, so the pasted word takes 13 to 18, the range checked for
    // bold below.
    f.select(13, 13);
    f.press(Qt::Key_V, kCtrl);
    EXPECT_EQ(titles(*f.controller), QStringList{u"bir kalın sözkalın"_s});
    EXPECT_TRUE(f.controller->rows()[0].textFormat().hasMark(13, 18, DocumentTextMark::bold));

    f.select(0, 0);
    f.press(Qt::Key_V, kCtrl | Qt::ShiftModifier); // plain: takes the formatting where it lands
    EXPECT_EQ(titles(*f.controller), QStringList{u"kalınbir kalın sözkalın"_s});
    EXPECT_FALSE(f.controller->rows()[0].textFormat().hasMark(0, 5, DocumentTextMark::bold));

    // Another program's HTML that holds nothing: its text is pasted, with a word.
    ActionsFixture other({QString()});
    // The HTML yields nothing, so the text is read as Markdown: "- [ ] " turns the row into a
    // to-do and does not remain in its title.
    other.host.memoryClipboard.storedText = u"- [ ] süt al"_s;
    other.host.memoryClipboard.storedHtml = u"<p></p>"_s;
    other.press(Qt::Key_V, kCtrl);
    EXPECT_EQ(other.host.messages, QStringList{u"Pano biçimi okunamadı; düz metin olarak yapıştırıldı."_s});
    EXPECT_EQ(titles(*other.controller), QStringList{u"süt al"_s});
    EXPECT_TRUE(other.controller->rows()[0].isTodo());
}

TEST(EditorClipboardActions, WithoutTheNativeChannelOnlyPlainCutsSucceed)
{
    BoldWord f;
    f.host.memoryClipboard.removeNativeHandler();
    // The selected word is bold and would lose that as plain text, so the cut is refused and the
    // word stays.
    f.press(Qt::Key_X, kCtrl);
    EXPECT_EQ(f.host.messages, QStringList{u"Biçimli pano desteklenmedi; kaynak metin korunuyor."_s});
    EXPECT_EQ(titles(*f.controller), QStringList{u"bir kalın söz"_s});

    f.host.messages.clear();
    // "bir" has no formatting, so plain text is enough for it and the cut goes through without the
    // channel.
    f.select(0, 3);
    f.press(Qt::Key_X, kCtrl);
    EXPECT_TRUE(f.host.messages.isEmpty());
    EXPECT_EQ(f.host.memoryClipboard.storedText, u"bir"_s);
    EXPECT_EQ(titles(*f.controller), QStringList{u" kalın söz"_s});
}

TEST(EditorClipboardActions, ClipboardFailuresAreToldAndKeepTheSource)
{
    struct Case {
        const char *name;
        bool throws;
        Qt::Key key;
        QString message;
    };
    // A refusal is an answer of false, a failure is an exception. The two cut messages differ only
    // in their last word, korunuyor for a refusal and korundu for a failure, so take care when
    // editing them.
    const Case cases[] = {
        {"a refused copy", false, Qt::Key_C, u"Pano yazılamadı."_s},
        {"a refused cut", false, Qt::Key_X, u"Pano yazılamadı; kaynak metin korunuyor."_s},
        {"a failed write", true, Qt::Key_X, u"Pano yazılamadı; kaynak metin korundu."_s},
        {"a failed read", true, Qt::Key_V, u"Pano okunamadı."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionsFixture f({u"düz metin"_s});
        f.select(0, 3);
        // The exception also reaches reads, which the paste case needs.
        f.host.memoryClipboard.setNativeHandler([&c](const QString &, const QVariantMap &) -> QVariant {
            if (c.throws)
                throw StateError(u"native failure"_s);
            return false;
        });
        f.press(c.key, kCtrl);
        EXPECT_EQ(f.host.messages, QStringList{c.message});
        EXPECT_EQ(titles(*f.controller), QStringList{u"düz metin"_s});
    }
}

TEST(EditorClipboardActions, ACutOvertakenDuringTheWriteRemovesNothingSilently)
{
    struct Case {
        const char *name;
        std::function<void(ActionsFixture &)> during;
        QStringList titles;
    };
    // The first case changes the document during the write. The second leaves it alone and only
    // makes the running command outdated, so each shows a separate reason to give up the removal.
    const Case cases[] = {
        {"typing",
         [](ActionsFixture &f) {
             // Collapses the selection behind the word, so "!" is added to "düz" instead of
             // replacing it.
             f.select(3, 3);
             typeText(*f.controller, u"!"_s);
         },
         {u"düz!"_s}},
        {"a newer clipboard command", [](ActionsFixture &f) { f.actions.clipboard().invalidate(); }, {u"düz"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionsFixture f({u"düz"_s});
        f.select(0, 3);
        f.host.memoryClipboard.setNativeHandler(writingAfter(f.host.memoryClipboard, [&] { c.during(f); }));
        f.press(Qt::Key_X, kCtrl);
        // The write itself went through; only the removal that should follow it is skipped.
        EXPECT_EQ(f.host.memoryClipboard.storedText, u"düz"_s);
        EXPECT_EQ(titles(*f.controller), c.titles);
        EXPECT_TRUE(f.host.messages.isEmpty());
        EXPECT_EQ(f.host.keyboardRequests, 0);
    }
}

TEST(EditorClipboardActions, ATableCutLeavesOneCopyInTheDocumentWhenItChangedDuringTheWrite)
{
    ActionsFixture f({editor_test::paragraph(u"önce"_s), editor_test::tableBlock(u"Tablo"_s, u"t"_s),
                      editor_test::paragraph(u"sonra"_s)});
    // The table is addressed by its key, not its row index. The key is read once and stays usable
    // after the text edit and for the later calls.
    const int tableKey = f.controller->rows()[1].localKey();
    // The edit is in the paragraph before the table, so even a change elsewhere in the document
    // has to stop the removal.
    f.host.memoryClipboard.setNativeHandler(writingAfter(f.host.memoryClipboard, [&] {
        f.select(0, 0);
        typeText(*f.controller, u"x"_s);
    }));
    // The second argument chooses between cutting (true) and copying (false).
    f.actions.clipboard().performTableClipboardAction(tableKey, true);
    EXPECT_TRUE(f.host.memoryClipboard.storedHtml->contains(u"<table"_s));
    EXPECT_EQ(titles(*f.controller), (QStringList{u"xönce"_s, u"Tablo"_s, u"sonra"_s}));
    EXPECT_TRUE(f.controller->rows()[1].table().has_value());
    // Unlike an overtaken text cut, which stays silent, a table cut tells the user that the table
    // was kept.
    EXPECT_EQ(f.host.messages, QStringList{u"Kesme uygulanamadı; belge değişti ve tablo kaynakta korundu."_s});

    // Undisturbed, the block leaves the document; a copy leaves it in place.
    f.host.messages.clear();
    // Swaps in a handler that changes nothing during the write, so the same cut can now complete.
    f.host.memoryClipboard.setNativeHandler(writingAfter(f.host.memoryClipboard, [] {}));
    f.actions.clipboard().performTableClipboardAction(tableKey, false);
    EXPECT_EQ(titles(*f.controller).size(), 3);
    f.actions.clipboard().performTableClipboardAction(tableKey, true);
    EXPECT_EQ(titles(*f.controller), (QStringList{u"xönce"_s, u"sonra"_s}));
    EXPECT_TRUE(f.host.messages.isEmpty());
    // Covers all three table commands: none of them asks for the keyboard, unlike a copy made by
    // key.
    EXPECT_EQ(f.host.keyboardRequests, 0);
}

TEST(EditorClipboardActions, CommandsThatCannotActDoNothing)
{
    ActionsFixture f({u"abc"_s});
    // Stored beforehand, so that a copy with an empty selection would show up by overwriting it.
    f.host.memoryClipboard.storedText = u"önceki"_s;
    f.select(1, 1);
    f.press(Qt::Key_C, kCtrl); // nothing selected
    EXPECT_EQ(f.host.memoryClipboard.storedText, u"önceki"_s);
    EXPECT_EQ(f.host.keyboardRequests, 0);

    openComposition(*f.controller);
    f.press(Qt::Key_V, kCtrl);
    // The "k" comes from the open composition at offset 1; the paste added nothing.
    EXPECT_EQ(titles(*f.controller), QStringList{u"akbc"_s});
    // An unknown command name is ignored without a message.
    f.actions.clipboard().performClipboardAction(u"paste-everything"_s);
    EXPECT_TRUE(f.host.messages.isEmpty());

    // "all" on an empty column leaves the caret at 0 and still gives the keyboard back.
    ActionsFixture empty(QStringList{QString()});
    empty.actions.clipboard().performClipboardAction(u"all"_s);
    EXPECT_EQ(empty.selection(), EditorTextSelection::collapsed(0));
    EXPECT_EQ(empty.host.keyboardRequests, 1);
}

TEST(EditorClipboardForms, DecodingChoosesStructureOrTextByViewAndCommand)
{
    // Built in a lambda called on the spot, so the controller is gone afterwards and only the
    // fragment remains.
    const EditorClipboardFragment bold = [] {
        auto controller = controllerOf({u"kalın"_s});
        controller->setSelection(EditorTextSelection::range(0, 5));
        controller->toggleTextMark(DocumentTextMark::bold);
        return controller->selectedClipboardFragment();
    }();
    const QString boldHtml = EditorClipboardHtmlCodec::encode(bold);
    const EditorClipboardFragment table = [] {
        auto controller = controllerOf({editor_test::tableBlock(u"T"_s, u"t"_s)});
        return controller->tableClipboardFragment(controller->rows()[0].localKey());
    }();
    const QString tableHtml = EditorClipboardHtmlCodec::encode(table);
    // How the result should arrive: structure is the fragment read from the HTML, plainFragment is
    // a fragment made from plain text, and markdownText leaves the fragment empty and hands over
    // the text to be read as Markdown.
    enum class Pasted { nothing, structure, plainFragment, markdownText };
    struct Case {
        const char *name;
        EditorClipboardData data;
        bool rich;
        bool plain;
        Pasted pasted;
        QString text;
        bool unreadable;
    };
    // A plain paste prefers the text and turns to the HTML only when the text is empty. Otherwise
    // a rich view takes the HTML, and a view without rich text looks at it only for a table, whose
    // text it then pastes plainly. The last value is true only where HTML was announced and wanted
    // but missing or unusable; HTML that is passed over does not count as unreadable.
    const Case cases[] = {
        {"a rich view takes the HTML", {u"kalın"_s, boldHtml, true}, true, false, Pasted::structure, u"kalın"_s,
         false},
        {"a plain paste takes the text", {u"düz"_s, boldHtml, true}, true, true, Pasted::plainFragment, u"düz"_s,
         false},
        {"a plain paste without text reads the HTML", {u""_s, boldHtml, true}, true, true, Pasted::plainFragment,
         u"kalın"_s, false},
        {"a view without rich text ignores HTML without a table", {u"- a"_s, boldHtml, true}, false, false,
         Pasted::markdownText, u"- a"_s, false},
        {"a view without rich text pastes a table's text plainly", {u"T"_s, tableHtml, true}, false, false,
         Pasted::plainFragment, u"T"_s, false},
        {"unusable HTML falls back to the text", {u"x"_s, u"<p></p>"_s, true}, true, false, Pasted::markdownText,
         u"x"_s, true},
        {"announced HTML that is missing", {u"x"_s, std::nullopt, true}, true, false, Pasted::markdownText, u"x"_s,
         true},
        {"nothing at all", {std::nullopt, std::nullopt, false}, true, false, Pasted::nothing, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The view's ability comes before the plain flag. Both are bool, so swapping them would
        // still compile.
        const detail::DecodedClipboardFragment decoded = detail::decodeClipboardData(c.data, c.rich, c.plain);
        EXPECT_EQ(decoded.formatUnreadable, c.unreadable);
        switch (c.pasted) {
        case Pasted::nothing:
            EXPECT_FALSE(decoded.fragment || decoded.plainText);
            break;
        case Pasted::structure:
            // Compares with the bold fragment, the source of the only structure case; a case with
            // other HTML would need its own expected fragment.
            EXPECT_EQ(decoded.fragment, bold);
            break;
        case Pasted::plainFragment:
            EXPECT_EQ(decoded.fragment, EditorClipboardFragment::fromPlainText(c.text));
            break;
        case Pasted::markdownText:
            // A fragment here would mean the text had already been turned into rows, and its list
            // or to-do markers would not be read.
            EXPECT_FALSE(decoded.fragment);
            EXPECT_EQ(decoded.plainText, c.text);
            break;
        }
    }
    // The tag is found in any letter case and with a blank after the bracket, but a longer tag
    // name or the bare word in the text does not count.
    EXPECT_TRUE(detail::htmlHasTableMarkup(u"<p>a</p>< TABLE class=x>"_s));
    EXPECT_FALSE(detail::htmlHasTableMarkup(u"<tables><p>table</p>"_s));
}
