/*
 * Turns a key press into an intent in two steps: the press is reduced to a logical key, its
 * modifiers and a keypad flag, then looked up in a flat list of bindings. The constructor fills
 * that list once from the context, so a change of focus, of rich text or of the replace permission
 * needs a new map. The lookup goes through the list in insertion order and returns the first
 * match, so a chord bound twice would answer with the earlier intent.
 */
#include "editor/actions/editor_shortcut_map.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace orvel {
namespace {

// The keypad modifier is left out, so an arrow on the keypad compares equal to the main one;
// EditorKeyPress carries that difference in its own flag.
constexpr Qt::KeyboardModifiers kComparedModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr Qt::KeyboardModifiers kNone{};
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kMeta = Qt::MetaModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// Qt's own key codes for printable characters are their code points; everything from
// Escape on is a named key.
bool isCharacterKey(Qt::Key key) { return key < Qt::Key_Escape; }

} // namespace

std::optional<Qt::Key> detail::mainRowDigitKey(const QString &platform, quint32 nativeScanCode,
                                              quint32 nativeVirtualKey)
{
    // Windows virtual key codes 0x30 to 0x39 are the digits 0 to 9 whatever Shift does: 0x32 gives
    // Key_0 + 2, which is Key_2.
    if (platform == u"windows" && nativeVirtualKey >= 0x30 && nativeVirtualKey <= 0x39)
        return static_cast<Qt::Key>(Qt::Key_0 + (nativeVirtualKey - 0x30));
    // A Windows press outside the digit range also ends here, as does any platform without a rule;
    // the caller then keeps Qt's key.
    if (platform != u"xcb" && platform != u"wayland")
        return std::nullopt;
    // X key codes (evdev codes plus 8) of the keys 1 to 9 and 0.
    if (nativeScanCode == 19)
        return Qt::Key_0;
    // Code 11 gives Key_1 + 1, which is Key_2. Zero is handled apart because it follows 9 on the
    // keyboard but comes before 1 among Qt's keys.
    if (nativeScanCode >= 10 && nativeScanCode <= 18)
        return static_cast<Qt::Key>(Qt::Key_1 + (nativeScanCode - 10));
    return std::nullopt;
}

EditorKeyPress EditorKeyPress::of(const QKeyEvent &event)
{
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    auto key = static_cast<Qt::Key>(event.key());
    // A keypad press and a key that is already a digit stay as Qt reports them. Anything else is
    // tried by its position on the keyboard, and value_or puts back the reported key when that
    // position is no digit.
    if (!keypad && (key < Qt::Key_0 || key > Qt::Key_9))
        key = detail::mainRowDigitKey(QGuiApplication::platformName(), event.nativeScanCode(),
                                      event.nativeVirtualKey())
                  .value_or(key);
    return {key, event.modifiers() & kComparedModifiers, keypad};
}

EditorShortcutMap::EditorShortcutMap(const EditorShortcutContext &context)
{
    // These two do not go through _bindPrimary because the Meta chord also takes Shift; Meta+H
    // alone stays unbound.
    if (context.allowReplace) {
        _bind(Qt::Key_H, kCtrl, detail::ReplaceIntent{});
        _bind(Qt::Key_H, kMeta | kShift, detail::ReplaceIntent{});
    }
    _bindPrimary(Qt::Key_F, kNone, detail::FindIntent{});
    if (!context.editorHasPrimaryFocus)
        return;
    _bindEditingGroup();
    if (context.richText)
        _bindFormattingGroup();
    _bindPrimary(Qt::Key_Slash, kNone, detail::ShowShortcutsIntent{});
}

std::optional<detail::EditorIntent> EditorShortcutMap::intentFor(const EditorKeyPress &press) const
{
    // A press built without EditorKeyPress::of may still carry other modifiers, so they are masked
    // here again.
    const Qt::KeyboardModifiers held = press.modifiers & kComparedModifiers;
    for (const Binding &binding : _bindings) {
        if (binding.key != press.key || binding.modifiers != held)
            continue;
        // Ctrl+Shift+8 on the keypad is therefore no bullet list, while Home or Enter on the
        // keypad still matches.
        if (press.keypad && isCharacterKey(binding.key))
            continue;
        return binding.intent;
    }
    return std::nullopt;
}

void EditorShortcutMap::_bind(Qt::Key key, Qt::KeyboardModifiers modifiers, detail::EditorIntent intent)
{
    _bindings.push_back({key, modifiers, std::move(intent)});
}

void EditorShortcutMap::_bindPrimary(Qt::Key key, Qt::KeyboardModifiers extra, const detail::EditorIntent &intent)
{
    // The extra modifiers join both chords: Key_Z with Shift becomes Ctrl+Shift+Z and
    // Meta+Shift+Z.
    _bind(key, kCtrl | extra, intent);
    _bind(key, kMeta | extra, intent);
}

void EditorShortcutMap::_bindEditingGroup()
{
    _bindPrimary(Qt::Key_A, kNone, detail::SelectAllIntent{});
    _bindPrimary(Qt::Key_C, kNone, detail::CopyIntent{});
    _bindPrimary(Qt::Key_X, kNone, detail::CutIntent{});
    _bindPrimary(Qt::Key_V, kNone, detail::PasteIntent{});
    _bindPrimary(Qt::Key_Z, kNone, detail::UndoIntent{});
    _bindPrimary(Qt::Key_Z, kShift, detail::RedoIntent{});
    _bindPrimary(Qt::Key_Y, kNone, detail::RedoIntent{});
    _bind(Qt::Key_Backspace, kNone, detail::DeleteIntent{.forward = false});
    _bind(Qt::Key_Delete, kNone, detail::DeleteIntent{.forward = true});
    _bind(Qt::Key_Tab, kNone, detail::IndentIntent{.outdent = false});
    // Shift+Tab arrives as Backtab from the window system.
    _bind(Qt::Key_Tab, kShift, detail::IndentIntent{.outdent = true});
    _bind(Qt::Key_Backtab, kShift, detail::IndentIntent{.outdent = true});
    // Ctrl and Meta differ on the horizontal arrows, by word against to the document's end, so
    // each chord is bound singly and _bindPrimary does not fit.
    for (const bool forward : {false, true}) {
        const Qt::Key arrow = forward ? Qt::Key_Right : Qt::Key_Left;
        _bind(arrow, kNone, detail::MoveIntent{.forward = forward});
        _bind(arrow, kShift, detail::MoveIntent{.forward = forward, .extend = true});
        _bind(arrow, kCtrl, detail::MoveIntent{.forward = forward, .byWord = true});
        _bind(arrow, kCtrl | kShift, detail::MoveIntent{.forward = forward, .extend = true, .byWord = true});
        _bind(arrow, kMeta, detail::MoveDocumentIntent{.toEnd = forward});
        _bind(arrow, kMeta | kShift, detail::MoveDocumentIntent{.toEnd = forward, .extend = true});
    }
    for (const bool toEnd : {false, true}) {
        const Qt::Key key = toEnd ? Qt::Key_End : Qt::Key_Home;
        _bind(key, kNone, detail::MoveLineIntent{.toEnd = toEnd});
        _bind(key, kShift, detail::MoveLineIntent{.toEnd = toEnd, .extend = true});
        _bind(key, kCtrl, detail::MoveDocumentIntent{.toEnd = toEnd});
        _bind(key, kCtrl | kShift, detail::MoveDocumentIntent{.toEnd = toEnd, .extend = true});
    }
    _bind(Qt::Key_PageUp, kNone, detail::PageIntent{.down = false});
    _bind(Qt::Key_PageDown, kNone, detail::PageIntent{.down = true});
    for (const bool down : {false, true}) {
        const Qt::Key arrow = down ? Qt::Key_Down : Qt::Key_Up;
        _bind(arrow, kNone, detail::VerticalIntent{.down = down});
        _bind(arrow, kShift, detail::VerticalIntent{.down = down, .extend = true});
    }
    // Return is the main key and Enter the keypad's; Qt reports them as different keys, so both
    // are bound.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        _bind(enter, kNone, detail::InsertNewlineIntent{});
        _bind(enter, kShift, detail::InsertSoftBreakIntent{});
    }
}

void EditorShortcutMap::_bindFormattingGroup()
{
    // Part of this group, so without rich text Ctrl+Shift+V matches nothing and the key goes on
    // unhandled by the map.
    _bindPrimary(Qt::Key_V, kShift, detail::PastePlainIntent{});
    _bindPrimary(Qt::Key_B, kNone, detail::ToggleTextMarkIntent{DocumentTextMark::bold});
    _bindPrimary(Qt::Key_I, kNone, detail::ToggleTextMarkIntent{DocumentTextMark::italic});
    _bindPrimary(Qt::Key_U, kNone, detail::ToggleTextMarkIntent{DocumentTextMark::underline});
    _bindPrimary(Qt::Key_X, kShift, detail::ToggleTextMarkIntent{DocumentTextMark::strikeThrough});
    // With Shift held a US layout reports an exclamation mark for the 1 key; the chord matches
    // only because EditorKeyPress::of has put Key_1 back.
    for (const auto &[digit, level] : {std::pair{Qt::Key_1, 1}, std::pair{Qt::Key_2, 2}, std::pair{Qt::Key_3, 3}}) {
        _bind(digit, kCtrl | kShift, detail::HeadingIntent{level});
        _bind(digit, kAlt | kMeta, detail::HeadingIntent{level});
    }
    _bindPrimary(Qt::Key_8, kShift, detail::ListIntent{DocumentListStyle::bullet});
    _bindPrimary(Qt::Key_7, kShift, detail::ListIntent{DocumentListStyle::numbered});
    // Only Return is bound here, so Ctrl or Meta with the keypad's Enter finds no intent.
    _bindPrimary(Qt::Key_Return, kNone, detail::ToggleTodoIntent{});
    _bind(Qt::Key_Up, kAlt | kShift, detail::MoveBlocksIntent{.down = false});
    _bind(Qt::Key_Down, kAlt | kShift, detail::MoveBlocksIntent{.down = true});
    _bindPrimary(Qt::Key_Backslash, kNone, detail::ClearFormattingIntent{});
    _bindPrimary(Qt::Key_K, kNone, detail::RequestLinkIntent{});
}

} // namespace orvel
