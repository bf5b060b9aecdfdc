/*
 * Tests the inline and paragraph style dialogs, which answer with a function from old style to new
 * style rather than with a finished style. One harness opens either dialog with a shared style, or
 * with none for a mixed selection, then types, applies and keeps the answer. The tests call that
 * function on chosen styles: touched fields take the new value and the others keep what the piece
 * had. Refused text shows its field's error and leaves the dialog open without an answer.
 */
#include "features/shared/document/dialogs/creator_text_style_dialog.h"

#include "features/shared/recovery/recovery_dialog_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kColourError = u"6 veya 8 haneli renk kodu girin."_s;
const QString kSizeError = u"4 ile 200 arasında bir boyut girin."_s;
const QString kLinkError = u"Geçerli bir http, https veya mailto adresi girin."_s;
const QString kLineError = u"0,5 ile 4 arasında bir değer girin."_s;
const QString kSpacingError = u"0 ile 240 arasında bir değer girin."_s;

// Text colour, highlight, size and link are all set, so a field that is lost or changed by mistake
// shows in a comparison. Colours hold alpha in the top byte, so 0xFF112233 is opaque.
const DocumentInlineStyle kStyled{0xFF112233, 0xFF445566, 18.0, u"https://orvel.app"_s};
// Quote, list, alignment, line height, space before and space after, in that order, with a value
// in each for the same reason.
const DocumentBlockStyle kQuoted{true, DocumentListStyle::numbered, DocumentAlignment::center, 1.5, 8, 12};

// A style dialog over a window; what it answered, once it closed.
template <class Transform>
struct StyleDialog {
    // An empty style stands for a mixed selection. Style is deduced from the optional, so callers
    // must pass a std::optional; a bare style would not match.
    template <class Show, class Style>
    StyleDialog(Show show, const std::optional<Style> &style)
    {
        // The callback holds on to this, so the harness must stay where it was built while the
        // dialog is open.
        window.dialog = show(&window.page.page, style, [this](std::optional<Transform> answer) {
            answered = true;
            result = std::move(answer);
        });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.dialog));
    }

    QLineEdit *field(const QString &key) const { return window.find<QLineEdit>(key); }
    // Replaces the field's text as a user would: select all, then type (nothing types a clear).
    void type(const QString &key, const QString &text) const
    {
        QLineEdit *edit = field(key);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // Typing an empty text sends no key and would leave the selected text in place, so it is
        // deleted instead.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
    QString error(const QString &key) const
    {
        // A field's error label carries the field's name plus "-error"; while it is hidden the
        // result is empty, meaning no error.
        auto *line = window.find<QLabel>(key + u"-error"_s);
        return line->isVisibleTo(window.dialog) ? line->text() : QString();
    }
    bool applyEnabled() const { return window.enabled(u"creator-style-apply"_s); }
    // A real mouse click, which a disabled button ignores, so the dialog would then stay
    // unanswered.
    void apply() const { QTest::mouseClick(window.find<QAbstractButton>(u"creator-style-apply"_s), Qt::LeftButton); }

    testing::RecoveryDialogWindow window{900, 760};
    // Tells a cancelled dialog from one that has not answered yet, as result is empty in both.
    bool answered = false;
    std::optional<Transform> result;
};

using InlineDialog = StyleDialog<CreatorInlineStyleTransform>;
using ParagraphDialog = StyleDialog<CreatorBlockStyleTransform>;

TEST(CreatorInlineStyleDialog, ShowsTheSharedStyleAndChangesOnlyTheTouchedFields)
{
    InlineDialog shared(showCreatorInlineStyleDialog, std::optional(kStyled));
    EXPECT_EQ(shared.window.find<QLabel>(u"creator-style-note"_s)->text(),
              u"Yalnız seçili metin değişir. Diğer biçimler korunur."_s);
    // Shown with a dot and one decimal, and colours with # and eight digits, though typing is
    // looser: a comma, or six digits without #, is read as well.
    EXPECT_EQ(shared.field(u"creator-style-size"_s)->text(), u"18.0"_s);
    EXPECT_EQ(shared.field(u"creator-style-color"_s)->text(), u"#FF112233"_s);
    EXPECT_EQ(shared.field(u"creator-style-highlight"_s)->text(), u"#FF445566"_s);
    EXPECT_EQ(shared.field(u"creator-style-link"_s)->text(), u"https://orvel.app"_s);
    shared.window.screenshot(u"creator_inline_style_dialog"_s);

    // With no shared style the fields start blank, and blank here means "leave alone" until the
    // user touches the field.
    InlineDialog mixed(showCreatorInlineStyleDialog, std::optional<DocumentInlineStyle>());
    EXPECT_EQ(mixed.window.find<QLabel>(u"creator-style-note"_s)->text(),
              u"Seçimde farklı biçimler var. Yalnız değiştirdiğiniz alanlar uygulanır."_s);
    for (const QString &key : {u"creator-style-size"_s, u"creator-style-color"_s, u"creator-style-highlight"_s,
                               u"creator-style-link"_s})
        EXPECT_TRUE(mixed.field(key)->text().isEmpty()) << key.toStdString();
    EXPECT_FALSE(mixed.applyEnabled());
    // Six digits are taken as opaque, so ff0000 becomes 0xFFFF0000.
    mixed.type(u"creator-style-color"_s, u"ff0000"_s);
    EXPECT_TRUE(mixed.applyEnabled());
    mixed.apply();
    ASSERT_TRUE(mixed.result);
    EXPECT_TRUE(mixed.window.closed());
    // Each piece of a mixed selection keeps its own highlight, size and link.
    EXPECT_EQ((*mixed.result)(kStyled), DocumentInlineStyle(0xFFFF0000, 0xFF445566, 18.0, u"https://orvel.app"_s));
    // On a piece without any style only the colour appears; the untouched fields are not filled
    // in.
    EXPECT_EQ((*mixed.result)(DocumentInlineStyle()), DocumentInlineStyle(0xFFFF0000, {}, {}, {}));
}

// Outer spaces are trimmed and # is optional. A colour needs six digits, or eight with alpha
// first, so #F00 and ten digits are refused, as is a leading plus sign. An emptied field is
// accepted and removes the value.
TEST(CreatorInlineStyleDialog, ReadsOrRefusesEachFieldsText)
{
    // Sizes run from 4 to 200 with both ends allowed: 200 passes and 200,5 does not. Words, inf
    // and nan are refused although the last two can parse as numbers. A link needs one of the
    // accepted schemes, so a bare orvel.app fails.
    const struct {
        QString key;
        QString text;
        QString error; // empty: accepted, giving `expected` from kStyled
        DocumentInlineStyle expected{};
    } cases[] = {
        {u"creator-style-color"_s, u"ff0000"_s, {}, {0xFFFF0000, 0xFF445566, 18.0, u"https://orvel.app"_s}},
        {u"creator-style-color"_s, u" #80FF0000 "_s, {}, {0x80FF0000, 0xFF445566, 18.0, u"https://orvel.app"_s}},
        {u"creator-style-color"_s, u"#F00"_s, kColourError},
        {u"creator-style-color"_s, u"#"_s, kColourError},
        {u"creator-style-color"_s, u"#GG0000"_s, kColourError},
        {u"creator-style-color"_s, u"+FFFFFF"_s, kColourError},
        {u"creator-style-highlight"_s, u"#0A0B0C0D0E"_s, kColourError},
        {u"creator-style-highlight"_s, u""_s, {}, {0xFF112233, {}, 18.0, u"https://orvel.app"_s}},
        {u"creator-style-size"_s, u"4"_s, {}, {0xFF112233, 0xFF445566, 4.0, u"https://orvel.app"_s}},
        {u"creator-style-size"_s, u"200"_s, {}, {0xFF112233, 0xFF445566, 200.0, u"https://orvel.app"_s}},
        {u"creator-style-size"_s, u" 12,5 "_s, {}, {0xFF112233, 0xFF445566, 12.5, u"https://orvel.app"_s}},
        {u"creator-style-size"_s, u""_s, {}, {0xFF112233, 0xFF445566, {}, u"https://orvel.app"_s}},
        {u"creator-style-size"_s, u"3,9"_s, kSizeError},
        {u"creator-style-size"_s, u"200,5"_s, kSizeError},
        {u"creator-style-size"_s, u"on iki"_s, kSizeError},
        {u"creator-style-size"_s, u"inf"_s, kSizeError},
        {u"creator-style-size"_s, u"nan"_s, kSizeError},
        {u"creator-style-link"_s, u" mailto:ekip@orvel.app "_s, {}, {0xFF112233, 0xFF445566, 18.0, u"mailto:ekip@orvel.app"_s}},
        {u"creator-style-link"_s, u""_s, {}, {0xFF112233, 0xFF445566, 18.0, {}}},
        {u"creator-style-link"_s, u"javascript:alert(1)"_s, kLinkError},
        {u"creator-style-link"_s, u"orvel.app"_s, kLinkError},
        {u"creator-style-link"_s, u"file:///etc/passwd"_s, kLinkError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.key + u" ← "_s + c.text).toStdString());
        // A new dialog for each case keeps one case's touched fields out of the next.
        InlineDialog dialog(showCreatorInlineStyleDialog, std::optional(kStyled));
        dialog.type(c.key, c.text);
        dialog.apply();
        // Compared in both outcomes, so accepted text must also leave the error line hidden.
        EXPECT_EQ(dialog.error(c.key), c.error);
        if (c.error.isEmpty()) {
            ASSERT_TRUE(dialog.result);
            EXPECT_EQ((*dialog.result)(kStyled), c.expected);
        } else {
            // A refusal is neither an answer nor a cancel: the user can correct the text and apply
            // again.
            EXPECT_FALSE(dialog.window.closed());
            EXPECT_FALSE(dialog.answered);
            if (c.text == u"#F00"_s)
                dialog.window.screenshot(u"creator_inline_style_dialog_refused"_s);
        }
    }
}

TEST(CreatorInlineStyleDialog, PaletteAndDefaultSetOrRemoveOneColour)
{
    InlineDialog dialog(showCreatorInlineStyleDialog, std::optional(kStyled));
    auto *black = dialog.window.find<QToolButton>(u"creator-style-color-swatch-0"_s);
    EXPECT_EQ(black->toolTip(), u"Metin rengi: Siyah"_s);
    EXPECT_EQ(dialog.window.find<QToolButton>(u"creator-style-highlight-swatch-7"_s)->toolTip(), u"Vurgu rengi: Mor"_s);
    // A swatch writes its code into the text field, so clicking and typing reach the answer the
    // same way.
    QTest::mouseClick(dialog.window.find<QToolButton>(u"creator-style-color-swatch-2"_s), Qt::LeftButton);
    EXPECT_EQ(dialog.field(u"creator-style-color"_s)->text(), u"#FFE96A64"_s);
    // The field is now blank because it was touched, so applying removes the highlight instead of
    // keeping it.
    dialog.window.click(u"creator-style-highlight-default"_s);
    EXPECT_TRUE(dialog.field(u"creator-style-highlight"_s)->text().isEmpty());
    dialog.apply();
    ASSERT_TRUE(dialog.result);
    EXPECT_EQ((*dialog.result)(kStyled), DocumentInlineStyle(0xFFE96A64, {}, 18.0, u"https://orvel.app"_s));
}

TEST(CreatorInlineStyleDialog, TouchingAndRestoringAFieldStillApplies)
{
    InlineDialog dialog(showCreatorInlineStyleDialog, std::optional(kStyled));
    // Types the value that is already there; what counts as a change is the typing, not a
    // different text.
    dialog.type(u"creator-style-size"_s, u"18.0"_s);
    EXPECT_TRUE(dialog.applyEnabled());
    dialog.apply();
    ASSERT_TRUE(dialog.result);
    // Only the size was touched: a piece of another size takes 18, its colour stays.
    EXPECT_EQ((*dialog.result)(DocumentInlineStyle(0xFF000000, {}, 30.0, {})),
              DocumentInlineStyle(0xFF000000, {}, 18.0, {}));

    InlineDialog cancelled(showCreatorInlineStyleDialog, std::optional(kStyled));
    cancelled.type(u"creator-style-size"_s, u"20"_s);
    cancelled.window.click(u"creator-style-cancel"_s);
    // Cancel does answer, with an empty result, so the caller learns that the dialog is done.
    EXPECT_TRUE(cancelled.answered);
    EXPECT_FALSE(cancelled.result);
}

TEST(CreatorParagraphStyleDialog, MixedRowsKeepWhatTheUserLeftAlone)
{
    ParagraphDialog dialog(showCreatorParagraphStyleDialog, std::optional<DocumentBlockStyle>());
    auto *alignment = dialog.window.find<QComboBox>(u"creator-paragraph-alignment"_s);
    // Nothing is selected while the rows differ; the placeholder says "mixed" in place of a value.
    EXPECT_EQ(alignment->currentText(), QString());
    EXPECT_EQ(alignment->placeholderText(), u"Karışık"_s);
    EXPECT_TRUE(dialog.window.has(u"creator-paragraph-quote-mixed"_s));
    EXPECT_EQ(dialog.window.find<QCheckBox>(u"creator-paragraph-quote"_s)->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(dialog.applyEnabled());
    dialog.window.screenshot(u"creator_paragraph_style_dialog_mixed"_s);

    alignment->setFocus();
    // From no selection, Down goes to the first entry and a second Down to the next. Just the
    // final choice, centred, ends up in the answer.
    QTest::keyClick(alignment, Qt::Key_Down);
    EXPECT_EQ(alignment->currentText(), u"Sola hizalı"_s);
    QTest::keyClick(alignment, Qt::Key_Down);
    EXPECT_EQ(alignment->currentText(), u"Ortalanmış"_s);
    dialog.apply();
    ASSERT_TRUE(dialog.result);
    // Differs from kQuoted in each field, so the same answer is tried on two unlike rows, and only
    // the alignment may move.
    const DocumentBlockStyle plain{false, DocumentListStyle::bullet, DocumentAlignment::end, std::nullopt, 0, 4};
    EXPECT_EQ((*dialog.result)(plain),
              DocumentBlockStyle(false, DocumentListStyle::bullet, DocumentAlignment::center, std::nullopt, 0, 4));
    // This row was centred already, so it must come back equal.
    EXPECT_EQ((*dialog.result)(kQuoted), kQuoted);
}

TEST(CreatorParagraphStyleDialog, TheQuoteBoxLeavesMixedForOffThenOn)
{
    // The first click turns mixed into off, the second into on and the third into off again, so
    // the box does not go back to mixed and only two clicks leave it on.
    for (const int clicks : {1, 2, 3}) {
        SCOPED_TRACE(clicks);
        ParagraphDialog dialog(showCreatorParagraphStyleDialog, std::optional<DocumentBlockStyle>());
        auto *quote = dialog.window.find<QCheckBox>(u"creator-paragraph-quote"_s);
        // Clicks 8 pixels from the left edge at half height, because the middle of a wide check
        // box can lie beyond its box and text.
        for (int click = 0; click < clicks; ++click)
            QTest::mouseClick(quote, Qt::LeftButton, {}, QPoint(8, quote->height() / 2));
        EXPECT_FALSE(dialog.window.has(u"creator-paragraph-quote-mixed"_s));
        dialog.apply();
        ASSERT_TRUE(dialog.result);
        const bool on = clicks == 2;
        EXPECT_EQ((*dialog.result)(kQuoted).quote(), on);
        EXPECT_EQ((*dialog.result)(DocumentBlockStyle()).quote(), on);
        // The quote was the one field touched, so the line height of 1.5 passes through.
        EXPECT_EQ((*dialog.result)(kQuoted).lineHeight(), 1.5);
    }
}

// Line height runs from 0,5 to 4 and the spacings from 0 to 240, ends included. Emptied fields
// differ: line height becomes unset, while the space before becomes 0.
TEST(CreatorParagraphStyleDialog, ReadsOrRefusesTheSpacings)
{
    const struct {
        QString name;
        QString text;
        QString error;
        DocumentBlockStyle expected{};
    } cases[] = {
        {u"line"_s, u"0,5"_s, {}, {true, DocumentListStyle::numbered, DocumentAlignment::center, 0.5, 8, 12}},
        {u"line"_s, u"4"_s, {}, {true, DocumentListStyle::numbered, DocumentAlignment::center, 4.0, 8, 12}},
        {u"line"_s, u""_s, {}, {true, DocumentListStyle::numbered, DocumentAlignment::center, std::nullopt, 8, 12}},
        {u"line"_s, u"0,4"_s, kLineError},
        {u"line"_s, u"4,1"_s, kLineError},
        {u"line"_s, u"iki"_s, kLineError},
        {u"before"_s, u""_s, {}, {true, DocumentListStyle::numbered, DocumentAlignment::center, 1.5, 0, 12}},
        {u"before"_s, u"240"_s, {}, {true, DocumentListStyle::numbered, DocumentAlignment::center, 1.5, 240, 12}},
        {u"before"_s, u"-1"_s, kSpacingError},
        {u"after"_s, u"0"_s, {}, {true, DocumentListStyle::numbered, DocumentAlignment::center, 1.5, 8, 0}},
        {u"after"_s, u"2,5"_s, {}, {true, DocumentListStyle::numbered, DocumentAlignment::center, 1.5, 8, 2.5}},
        {u"after"_s, u"240,5"_s, kSpacingError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.name + u" ← "_s + c.text).toStdString());
        ParagraphDialog dialog(showCreatorParagraphStyleDialog, std::optional(kQuoted));
        // Gives the field's name, such as creator-paragraph-line, from which error() derives the
        // name of its error label.
        const QString key = u"creator-paragraph-"_s + c.name;
        dialog.type(key, c.text);
        dialog.apply();
        EXPECT_EQ(dialog.error(key), c.error);
        if (c.error.isEmpty()) {
            ASSERT_TRUE(dialog.result);
            EXPECT_EQ((*dialog.result)(kQuoted), c.expected);
        } else {
            EXPECT_FALSE(dialog.answered);
        }
    }
    // The other way round: a shared style must fill the controls on opening, with no mixed state
    // left.
    ParagraphDialog shown(showCreatorParagraphStyleDialog, std::optional(kQuoted));
    EXPECT_EQ(shown.field(u"creator-paragraph-line"_s)->text(), u"1.5"_s);
    EXPECT_EQ(shown.field(u"creator-paragraph-before"_s)->text(), u"8.0"_s);
    EXPECT_EQ(shown.window.find<QComboBox>(u"creator-paragraph-alignment"_s)->currentText(), u"Ortalanmış"_s);
    EXPECT_EQ(shown.window.find<QCheckBox>(u"creator-paragraph-quote"_s)->checkState(), Qt::Checked);
    shown.window.screenshot(u"creator_paragraph_style_dialog"_s);
}

} // namespace
} // namespace orvel
