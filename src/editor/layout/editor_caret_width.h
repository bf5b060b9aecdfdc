#pragma once

namespace orvel {

// The width of the drawn caret, alike in a text block and in a table cell.
inline constexpr double kEditorCaretWidth = 1.5;

} // namespace orvel
