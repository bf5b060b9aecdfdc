#pragma once

namespace orvel {

struct EditorTextStyle;

// The four faces of the document font a PDF embeds, in this order.
enum class CreatorDocumentPdfFontFace { regular, bold, italic, boldItalic };

// Bold from weight 600 up, italic when the style is; a style without a weight is not bold.
CreatorDocumentPdfFontFace creatorDocumentPdfFontFaceForStyle(const EditorTextStyle &style);

} // namespace orvel
