#pragma once

#include "domain/document/export/creator_document_export_column.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvel {

// Where a character stands in the exported document, in the terms the user edits it in.
struct CreatorDocumentCharacterPlace {
    struct TableCell {
        qsizetype row = 0;    // zero-based
        qsizetype column = 0; // zero-based

        bool operator==(const TableCell &other) const = default;
    };

    int column = 0;       // the export column's index
    qsizetype block = 0;  // the block's zero-based position in its column
    std::optional<TableCell> cell{}; // the cell of the block's table it stands in; none for the block's text
    qsizetype character = 0;         // the zero-based position of its grapheme cluster in that text
    QString cluster{};               // the grapheme cluster it is part of, as the user sees it

    bool operator==(const CreatorDocumentCharacterPlace &other) const = default;
};

// The first place `codePoint` stands in `columns`, taken in the order given: each block's text,
// then its table's cells row by row. None when it stands nowhere.
std::optional<CreatorDocumentCharacterPlace> findCreatorDocumentCharacter(const QList<CreatorDocumentExportColumn> &columns,
                                                                          char32_t codePoint);

} // namespace orvel
