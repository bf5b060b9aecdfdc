/*
 * Key presses are turned into editor intents by a map built from a context of focus, rich text and
 * replace permission, and the tables here pin down which press gives which intent. A press that is
 * not bound gives no value, which the tests tell apart from a wrong intent. The last test covers
 * the step before the map: reading a key press from a Qt event and recovering a digit from native
 * key codes when Shift has changed the character.
 */
#include "editor/actions/editor_shortcut_map.h"
#include "editor/actions/scripted_action_host.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::detail;
using namespace orvel::actions_test;

namespace {

// Every group of shortcuts is open in this context, so an unbound result in a test that uses it
// comes from the key or its modifiers and not from the context.
const EditorShortcutContext kRichFocused{.allowReplace = true,
                                         .editorHasPrimaryFocus = true,
                                         .richText = true};

// A fresh map is built for each lookup, so no state passes from one case to the next. An empty
// result means the press is left unbound.
std::optional<EditorIntent> intentOf(const EditorShortcutContext &context, Qt::Key key,
                                     Qt::KeyboardModifiers modifiers = {}, bool keypad = false)
{
    return EditorShortcutMap(context).intentFor({key, modifiers, keypad});
}

} // namespace

// Ctrl and Meta are mostly interchangeable for commands, but not for the arrows: Ctrl+Right moves
// by a word while Meta+Right goes to the end of the document.
TEST(EditorShortcutMap, BindsEachCommandWithCtrlAndWithMeta)
{
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        EditorIntent intent;
    };
    // Fields left out of an intent keep their defaults, which point backward and do not extend.
    // MoveDocumentIntent{.extend = true} therefore extends toward the start, and
    // MoveLineIntent{.toEnd = true} moves without extending.
    const Case cases[] = {
        {"Ctrl+H replaces", Qt::Key_H, kCtrl, ReplaceIntent{}},
        {"Meta+Shift+H replaces", Qt::Key_H, kMeta | kShift, ReplaceIntent{}},
        {"Meta+F finds", Qt::Key_F, kMeta, FindIntent{}},
        {"Ctrl+A selects all", Qt::Key_A, kCtrl, SelectAllIntent{}},
        {"Meta+C copies", Qt::Key_C, kMeta, CopyIntent{}},
        {"Ctrl+X cuts", Qt::Key_X, kCtrl, CutIntent{}},
        {"Ctrl+Shift+X strikes through", Qt::Key_X, kCtrl | kShift,
         ToggleTextMarkIntent{DocumentTextMark::strikeThrough}},
        {"Ctrl+V pastes", Qt::Key_V, kCtrl, PasteIntent{}},
        {"Meta+Shift+V pastes plain", Qt::Key_V, kMeta | kShift, PastePlainIntent{}},
        {"Ctrl+Z undoes", Qt::Key_Z, kCtrl, UndoIntent{}},
        {"Ctrl+Shift+Z redoes", Qt::Key_Z, kCtrl | kShift, RedoIntent{}},
        {"Meta+Y redoes", Qt::Key_Y, kMeta, RedoIntent{}},
        {"Backspace deletes back", Qt::Key_Backspace, {}, DeleteIntent{.forward = false}},
        {"Delete deletes forward", Qt::Key_Delete, {}, DeleteIntent{.forward = true}},
        {"Tab indents", Qt::Key_Tab, {}, IndentIntent{.outdent = false}},
        {"Shift+Backtab outdents", Qt::Key_Backtab, kShift, IndentIntent{.outdent = true}},
        {"Shift+Left extends", Qt::Key_Left, kShift, MoveIntent{.forward = false, .extend = true}},
        {"Ctrl+Right moves a word", Qt::Key_Right, kCtrl, MoveIntent{.forward = true, .byWord = true}},
        {"Ctrl+Shift+Left extends a word", Qt::Key_Left, kCtrl | kShift,
         MoveIntent{.forward = false, .extend = true, .byWord = true}},
        {"Meta+Right ends the document", Qt::Key_Right, kMeta, MoveDocumentIntent{.toEnd = true}},
        {"Meta+Shift+Left extends to its start", Qt::Key_Left, kMeta | kShift, MoveDocumentIntent{.extend = true}},
        {"End ends the row", Qt::Key_End, {}, MoveLineIntent{.toEnd = true}},
        {"Shift+Home extends to its start", Qt::Key_Home, kShift, MoveLineIntent{.extend = true}},
        {"Ctrl+End ends the document", Qt::Key_End, kCtrl, MoveDocumentIntent{.toEnd = true}},
        {"Page Down", Qt::Key_PageDown, {}, PageIntent{.down = true}},
        {"Shift+Up extends a line up", Qt::Key_Up, kShift, VerticalIntent{.down = false, .extend = true}},
        {"Numpad Enter inserts a row", Qt::Key_Enter, {}, InsertNewlineIntent{}},
        {"Shift+Enter breaks the line", Qt::Key_Return, kShift, InsertSoftBreakIntent{}},
        {"Ctrl+Enter toggles the to-do", Qt::Key_Return, kCtrl, ToggleTodoIntent{}},
        {"Meta+B bolds", Qt::Key_B, kMeta, ToggleTextMarkIntent{DocumentTextMark::bold}},
        {"Ctrl+Shift+2 is level 2", Qt::Key_2, kCtrl | kShift, HeadingIntent{2}},
        {"Alt+Meta+3 is level 3", Qt::Key_3, kAlt | kMeta, HeadingIntent{3}},
        {"Ctrl+Shift+8 is a bullet list", Qt::Key_8, kCtrl | kShift, ListIntent{DocumentListStyle::bullet}},
        {"Meta+Shift+7 is a numbered list", Qt::Key_7, kMeta | kShift, ListIntent{DocumentListStyle::numbered}},
        {"Alt+Shift+Down moves blocks", Qt::Key_Down, kAlt | kShift, MoveBlocksIntent{.down = true}},
        {"Ctrl+\\ clears formatting", Qt::Key_Backslash, kCtrl, ClearFormattingIntent{}},
        {"Meta+K asks for a link", Qt::Key_K, kMeta, RequestLinkIntent{}},
        {"Ctrl+/ shows the shortcuts", Qt::Key_Slash, kCtrl, ShowShortcutsIntent{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole intent is compared, so a right command with a wrong direction, level or extend
        // flag fails as well.
        EXPECT_EQ(intentOf(kRichFocused, c.key, c.modifiers), c.intent);
    }
}

// An extra modifier makes a different press instead of being ignored: Ctrl+C copies, yet
// Ctrl+Alt+C is unbound.
TEST(EditorShortcutMap, ModifiersMustBeExactAndCharactersComeFromTheMainKeyboard)
{
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool keypad;
    };
    // Several rows sit one step from a bound press. Meta+Shift+H replaces but Ctrl+Shift+H does
    // not, and Ctrl+Shift+2 is a heading from the main row but nothing from the keypad.
    const Case unbound[] = {
        {"Ctrl+Alt+C", Qt::Key_C, kCtrl | kAlt, false},
        {"Ctrl+Meta+Z", Qt::Key_Z, kCtrl | kMeta, false},
        {"Alt+Shift+Up has no Meta variant", Qt::Key_Up, kMeta | kShift, false},
        {"Meta+Home", Qt::Key_Home, kMeta, false},
        {"Ctrl+Shift+2 on the keypad", Qt::Key_2, kCtrl | kShift, true},
        {"Ctrl+Shift+Page Down", Qt::Key_PageDown, kCtrl | kShift, false},
        {"Ctrl+Shift+H", Qt::Key_H, kCtrl | kShift, false},
    };
    for (const Case &c : unbound) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(intentOf(kRichFocused, c.key, c.modifiers, c.keypad), std::nullopt);
    }
    // Navigation keys count from the keypad too, and the keypad modifier is not compared.
    EXPECT_EQ(intentOf(kRichFocused, Qt::Key_Left, Qt::KeypadModifier, true), EditorIntent(MoveIntent{}));
    // Shift still counts beside the keypad modifier, so this is a soft break and not a new row.
    EXPECT_EQ(intentOf(kRichFocused, Qt::Key_Enter, kShift | Qt::KeypadModifier, true),
              EditorIntent(InsertSoftBreakIntent{}));
}

// Each context below turns off one flag and probes both sides: the presses that must fall away and
// those that must stay bound.
TEST(EditorShortcutMap, GroupsFollowFocusFormattingAndReplacing)
{
    struct Probe {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // One probe stands for each kind of command, so a group that moves under the wrong flag shows
    // up by its key.
    const Probe ctrlH{Qt::Key_H, kCtrl}, ctrlF{Qt::Key_F, kCtrl}, ctrlZ{Qt::Key_Z, kCtrl}, left{Qt::Key_Left, {}},
        enter{Qt::Key_Return, {}}, tab{Qt::Key_Tab, {}}, ctrlB{Qt::Key_B, kCtrl}, plainPaste{Qt::Key_V, kCtrl | kShift},
        ctrlK{Qt::Key_K, kCtrl}, heading{Qt::Key_1, kCtrl | kShift}, blocks{Qt::Key_Up, kAlt | kShift},
        slash{Qt::Key_Slash, kCtrl};
    // Just the presence of a binding matters here; which intent it is was settled by the table of
    // commands.
    const auto bound = [](const EditorShortcutContext &context, const Probe &probe) {
        return intentOf(context, probe.key, probe.modifiers).has_value();
    };

    // A table cell or a find field holds the focus: only find and replace are left.
    const EditorShortcutContext cellFocused{.allowReplace = true, .editorHasPrimaryFocus = false,
                                            .richText = true};
    EXPECT_TRUE(bound(cellFocused, ctrlH));
    EXPECT_TRUE(bound(cellFocused, ctrlF));
    // Undo, movement and Enter must stay unbound here, since the widget that holds the focus needs
    // these keys for itself.
    for (const Probe &probe : {ctrlZ, left, enter, tab, ctrlB, slash})
        EXPECT_FALSE(bound(cellFocused, probe)) << probe.key;

    // The template editor: no rich formatting, Tab and Enter still edit.
    const EditorShortcutContext plain{.allowReplace = true, .editorHasPrimaryFocus = true, .richText = false};
    // Plain paste, links, headings and moving blocks fall away together with the text marks when
    // rich text is off.
    for (const Probe &probe : {ctrlB, plainPaste, ctrlK, heading, blocks})
        EXPECT_FALSE(bound(plain, probe)) << probe.key;
    for (const Probe &probe : {tab, enter, ctrlZ, slash})
        EXPECT_TRUE(bound(plain, probe)) << probe.key;

    // Refusing to replace takes away Ctrl+H alone and leaves Ctrl+F, so finding does not depend on
    // the replace permission.
    const EditorShortcutContext noReplace{.allowReplace = false, .editorHasPrimaryFocus = true,
                                          .richText = true};
    EXPECT_FALSE(bound(noReplace, ctrlH));
    EXPECT_TRUE(bound(noReplace, ctrlF));
}

// With Shift held, a layout may report a symbol in place of the digit, so Ctrl+Shift+2 would miss
// its binding. The digit is taken from the native codes instead, and which code counts depends on
// the platform name.
TEST(EditorShortcutMap, ShiftedMainRowDigitsKeepTheirDigit)
{
    struct Case {
        const char *name;
        const char *platform;
        quint32 scanCode;
        quint32 virtualKey;
        std::optional<Qt::Key> digit;
    };
    // X key codes 10 to 19 are the main row from 1 to 0, so code 11 is 2, code 17 is 8 and code 19
    // is 0. On Windows the virtual key of a digit equals its ASCII code, so 0x37 is 7. The first
    // row carries an unrelated virtual key to show that X goes by the scan code. The offscreen row
    // has codes that would fit on either platform and still gives nothing.
    const Case cases[] = {
        {"X key code 11 is 2", "xcb", 11, 0x40, Qt::Key_2},
        {"X key code 19 is 0", "xcb", 19, 0, Qt::Key_0},
        {"Wayland uses the same codes", "wayland", 17, 0, Qt::Key_8},
        {"X key code 20 is the minus key", "xcb", 20, 0, std::nullopt},
        {"a Windows virtual key", "windows", 0, 0x37, Qt::Key_7},
        {"no native codes offscreen", "offscreen", 11, 0x32, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mainRowDigitKey(QString::fromLatin1(c.platform), c.scanCode, c.virtualKey), c.digit);
    }
    // Qt reports the keypad as a modifier. It is split off into its own flag, so the remaining
    // modifiers can be compared exactly with Ctrl.
    const QKeyEvent keypadTwo(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier);
    const EditorKeyPress press = EditorKeyPress::of(keypadTwo);
    EXPECT_EQ(press.key, Qt::Key_2);
    EXPECT_EQ(press.modifiers, kCtrl);
    EXPECT_TRUE(press.keypad);
}
