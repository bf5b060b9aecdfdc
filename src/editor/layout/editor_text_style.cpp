#include "editor/layout/editor_text_style.h"

#include "core/platform/noto_sans_faces.h"
#include "editor/layout/editor_document_fonts.h"

#include <algorithm>

namespace orvel {
namespace {

template <class T> void take(std::optional<T> &into, const std::optional<T> &from)
{
    if (from)
        into = from;
}

} // namespace

EditorTextStyle EditorTextStyle::mergedWith(const EditorTextStyle &child) const
{
    EditorTextStyle merged = *this;
    take(merged.family, child.family);
    take(merged.fontSize, child.fontSize);
    take(merged.fontWeight, child.fontWeight);
    take(merged.italic, child.italic);
    take(merged.color, child.color);
    take(merged.background, child.background);
    take(merged.decoration, child.decoration);
    take(merged.height, child.height);
    return merged;
}

EditorTextStyle defaultEditorTextStyle()
{
    return {.family = editorDocumentFontFamily(),
            .fontSize = 14.0,
            .fontWeight = 400,
            .italic = false,
            .color = 0xFF000000u,
            .decoration = static_cast<int>(EditorTextDecoration::none)};
}

QFont editorFontFor(const EditorTextStyle &resolved, double textScale)
{
    const QString family = resolved.family.value_or(editorDocumentFontFamily());
    QFont font(family);
    // The characters the family lacks come from the colour emoji face before any other: the
    // system's first pick for them is a monochrome symbol face, which also has no glyph for a
    // skin-tone modifier and so draws it as a swatch of its own beside its base. The family's
    // substitutes stand before the emoji face, or the emoji face would be matched first and
    // give every line its metrics.
    font.setFamilies(QStringList{family} + QFont::substitutes(family) + QStringList{notoColorEmojiFamily()});
    // QFont sizes in whole pixels; a scaled size rounds to the nearest one, so every
    // paint device (screen or PDF at 96 dpi) measures the same glyphs.
    font.setPixelSize(std::max(1, qRound(resolved.fontSize.value_or(14.0) * textScale)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setWeight(static_cast<QFont::Weight>(resolved.fontWeight.value_or(400)));
    font.setItalic(resolved.italic.value_or(false));
    const int decoration = resolved.decoration.value_or(0);
    font.setUnderline((decoration & static_cast<int>(EditorTextDecoration::underline)) != 0);
    font.setStrikeOut((decoration & static_cast<int>(EditorTextDecoration::lineThrough)) != 0);
    return font;
}

} // namespace orvel
