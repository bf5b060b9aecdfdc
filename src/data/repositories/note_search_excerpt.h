#pragma once

#include <QString>
#include <optional>

namespace orvel {

// The excerpt a note search shows for the matching block `blockJson` (a note block's JSON
// text): around the first of the block's text and its table cell texts whose folded form
// holds `foldedQuery`. None without a block, for an empty query, for JSON that is
// malformed or not a block, and when no text holds the query (only the title matched).
std::optional<QString> noteSearchExcerpt(const std::optional<QString> &blockJson, const QString &foldedQuery);

// At most 118 code points of `text` around the code point at UTF-16 offset `offset` (42
// before it where there are), white space runs made one blank, "…" where text was cut.
QString compactSearchExcerpt(const QString &text, qsizetype offset);

} // namespace orvel
