#pragma once

#include "editor/actions/editor_intents_detail.h"

#include <QList>
#include <QString>
#include <Qt>
#include <optional>

class QKeyEvent;

namespace orvel {

namespace detail {
// The digit of a main-row key on the window system, whatever layer of the keyboard layout
// the press produced.
std::optional<Qt::Key> mainRowDigitKey(const QString &platform, quint32 nativeScanCode, quint32 nativeVirtualKey);
} // namespace detail

// One key press as the shortcut map compares it: the logical key, the modifiers held and
// whether the key lies on the numeric keypad.
struct EditorKeyPress {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers{};
    bool keypad = false;

    // A shifted digit of the main row keeps its digit (Ctrl+Shift+2 is not Ctrl+@ on a
    // US layout, nor Ctrl+' on a Turkish one); the keypad modifier becomes `keypad`.
    static EditorKeyPress of(const QKeyEvent &event);
};

// What decides which groups of bindings the map holds.
struct EditorShortcutContext {
    bool allowReplace = false;
    // While a table cell or the find field has the focus, only find and replace are bound,
    // so every other key reaches whatever holds the focus.
    bool editorHasPrimaryFocus = false;
    bool richText = false;
};

// The editor view's key bindings: one logical key with an exact set of Ctrl, Shift, Alt
// and Meta (others ignored), key repeats included. Every command on the platform modifier
// is bound with Ctrl and again with Meta. A character key (letter, digit, slash) matches
// only from the main keyboard; navigation and editing keys also from the keypad.
class EditorShortcutMap {
public:
    struct Binding {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        detail::EditorIntent intent;
    };

    explicit EditorShortcutMap(const EditorShortcutContext &context);

    std::optional<detail::EditorIntent> intentFor(const EditorKeyPress &press) const;
    // In insertion order.
    const QList<Binding> &bindings() const { return _bindings; }

private:
    void _bind(Qt::Key key, Qt::KeyboardModifiers modifiers, detail::EditorIntent intent);
    void _bindPrimary(Qt::Key key, Qt::KeyboardModifiers extra, const detail::EditorIntent &intent);
    void _bindEditingGroup();
    void _bindFormattingGroup();

    QList<Binding> _bindings;
};

} // namespace orvel
