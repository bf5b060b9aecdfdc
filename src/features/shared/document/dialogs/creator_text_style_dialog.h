#pragma once

#include "domain/document/document_text_style.h"

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace orvel {

// What a style dialog answers: a change of only the fields the user touched, so that a
// selection with mixed styles keeps whatever the user left alone when the caller applies it
// to each of its pieces.
using CreatorInlineStyleTransform = std::function<DocumentInlineStyle(const DocumentInlineStyle &)>;
using CreatorBlockStyleTransform = std::function<DocumentBlockStyle(const DocumentBlockStyle &)>;

// Opens "Seçili metnin biçimi" ("creator-inline-style-dialog") over the window of `context` on
// the inline style the whole selection shares, or none when it mixes styles: text colour,
// highlight colour, font size and link. `onResult` gets the transformation of "Uygula", or
// nothing for "Vazgeç" and a dismissal.
QDialog *showCreatorInlineStyleDialog(QWidget *context, const std::optional<DocumentInlineStyle> &style,
                                      std::function<void(std::optional<CreatorInlineStyleTransform>)> onResult);

// Opens "Paragraf düzeni" ("creator-paragraph-style-dialog") on the paragraph style every
// touched paragraph shares, or none when they differ: alignment, quote line, line spacing and
// the space before and after. The list style is never changed here.
QDialog *showCreatorParagraphStyleDialog(QWidget *context, const std::optional<DocumentBlockStyle> &style,
                                         std::function<void(std::optional<CreatorBlockStyleTransform>)> onResult);

} // namespace orvel
