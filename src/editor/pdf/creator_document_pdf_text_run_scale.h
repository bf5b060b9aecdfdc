#pragma once

namespace orvel {

// The horizontal scale that makes a run's text as wide in the PDF as the editor measured it:
// `advance` is the text's advance in the PDF font in em units, `fontSize` and `measuredWidth`
// are logical pixels. StateError "A PDF text run has invalid measured glyph advances." for a
// value that is negative or not finite; PdfUnsupportedContentError when the widths differ by
// more than a quarter, or when glyphs without advance were measured wider than 1.25 px.
double creatorDocumentPdfTextRunScale(double advance, double fontSize, double measuredWidth);

} // namespace orvel
