#pragma once

#include <QFont>
#include <QRgb>
#include <QString>
#include <optional>

namespace orvel {

// Lines drawn through or under a run of text; flags that combine.
enum class EditorTextDecoration : int { none = 0, underline = 1, lineThrough = 2 };

// The style of a run of text. Unset fields inherit from the enclosing run, so a child
// names only what it changes.
struct EditorTextStyle {
    std::optional<QString> family{};
    std::optional<double> fontSize{}; // logical pixels before text scaling
    std::optional<int> fontWeight{};  // 100 to 900, 400 regular, 700 bold
    std::optional<bool> italic{};
    std::optional<QRgb> color{};      // ARGB
    std::optional<QRgb> background{}; // ARGB, the colour behind the text
    std::optional<int> decoration{};  // EditorTextDecoration flags
    std::optional<double> height{};   // line height as a multiple of the font size

    // This style with every field `child` sets replaced by the child's.
    EditorTextStyle mergedWith(const EditorTextStyle &child) const;

    bool operator==(const EditorTextStyle &other) const = default;
};

// What a paragraph falls back on for the fields no run sets: the document family at 14 px.
EditorTextStyle defaultEditorTextStyle();

// The font of a fully resolved style at the given text scale.
QFont editorFontFor(const EditorTextStyle &resolved, double textScale);

} // namespace orvel
