/*
 * Holds a note's columns and enforces the rules that span them, which no single column or block
 * can check. The public constructor walks columns, blocks and table ids in one pass, and both
 * parsing and re-identifying finish in it. The encoded text and the fingerprint are both derived
 * from toJson, so a change to the JSON layout changes stored text and fingerprints together.
 */
#include "domain/document/text_document_content.h"

#include "core/errors/errors.h"
#include "domain/document/document_json.h"

#include <QSet>
#include <QStringList>
#include <vector>

namespace orvel {

TextDocumentContent::TextDocumentContent(QList<TextDocumentColumn> columns) : _columns(std::move(columns))
{
    if (_columns.isEmpty())
        throw textDocumentContentError();
    // Sized up front and keyed by views of the ids the columns hold: every keystroke's crash
    // draft is checked here, so the check must not rehash nor copy as it goes.
    qsizetype count = _columns.size();
    for (const TextDocumentColumn &column : _columns)
        count += column.blocks().size();
    QSet<QStringView> ids;
    // Room for columns and blocks, such as 9 for two columns of 3 and 4 blocks. Table ids are not
    // counted, so the set may still grow when there are many.
    ids.reserve(count);
    // The tables' identity lists are made for the check; kept so the views stay valid.
    std::vector<QStringList> tableIds;
    // Comparing the size before and after finds a duplicate with one lookup, where a contains
    // followed by an insert would take two. The views point into _columns and tableIds, so no id
    // text there may change during the check. Growth of tableIds moves the lists but not the
    // characters the views refer to.
    const auto claim = [&ids](QStringView id) {
        const qsizetype before = ids.size();
        ids.insert(id);
        if (ids.size() == before)
            throw textDocumentContentError();
    };
    for (const TextDocumentColumn &column : _columns) {
        claim(column.id());
        // Restarts with each column: the limit for a first block is -1 + 1 = 0, so a column cannot
        // open with an indented block.
        int previousDepth = -1;
        for (const TextDocumentBlock &block : column.blocks()) {
            claim(block.id());
            if (block.tableData())
                for (const QString &id : tableIds.emplace_back(block.tableData()->identities()))
                    claim(id);
            // A block may go one level deeper than the one before it or fall back by several:
            // depths 0, 1, 2, 0 pass, while 0, 2 is refused.
            if (block.depth() > previousDepth + 1)
                throw textDocumentContentError();
            previousDepth = block.depth();
        }
    }
}

Json TextDocumentContent::toJson() const
{
    Json columns = Json::array();
    for (const TextDocumentColumn &column : _columns)
        columns.push_back(column.toJson());
    Json map = Json::object();
    // fromJson accepts exactly this number, so the two must change together.
    map["version"] = 1;
    map["columns"] = std::move(columns);
    return map;
}

QString TextDocumentContent::encode() const
{
    return writeJson(toJson());
}

QString TextDocumentContent::fingerprint() const
{
    // Ids and weights are part of the hashed JSON, so two notes that read the same but have
    // different ids get different fingerprints.
    return sha256Hex(QByteArray::fromStdString(writeJsonUtf8(toJson())));
}

QString TextDocumentContent::plainText() const
{
    QStringList segments;
    for (const TextDocumentColumn &column : _columns) {
        for (const TextDocumentBlock &block : column.blocks()) {
            // A block with empty text still adds a segment and so appears as an empty line.
            segments.push_back(block.text());
            if (!block.tableData())
                continue;
            for (const DocumentTableRow &row : block.tableData()->rows())
                for (const DocumentTableCell &cell : row.cells())
                    segments.push_back(cell.text());
        }
    }
    return segments.join(QLatin1Char('\n'));
}

TextDocumentContent TextDocumentContent::withFreshIdentities(const std::function<QString()> &newId) const
{
    // Starts with the ids of the whole present content, so a new id cannot repeat an old one, not
    // even one from a later column or a table.
    QSet<QString> used;
    for (const TextDocumentColumn &column : _columns) {
        used.insert(column.id());
        for (const TextDocumentBlock &block : column.blocks()) {
            used.insert(block.id());
            if (block.tableData())
                for (const QString &id : block.tableData()->identities())
                    used.insert(id);
        }
    }
    // A bad or repeated id ends the copy with an error instead of asking again, so `newId` has to
    // give a distinct id on each call.
    const auto take = [&] {
        QString id = newId();
        if (!isTextDocumentIdentity(id) || used.contains(id))
            throw textDocumentContentError();
        used.insert(id);
        return id;
    };
    QList<TextDocumentColumn> columns;
    for (const TextDocumentColumn &column : _columns) {
        // Ids are taken in document order: the column first, then each block, with a table's ids
        // after those of its block.
        QString columnId = take();
        QList<TextDocumentBlock> blocks;
        for (const TextDocumentBlock &block : column.blocks()) {
            QString blockId = take();
            std::optional<DocumentTable> table;
            // A table refuses some ids a note accepts (non-ASCII spaces); that is a
            // rejected id too.
            if (block.tableData()) {
                try {
                    table = block.tableData()->reidentify(take);
                } catch (const FormatError &) {
                    throw textDocumentContentError();
                }
            }
            // Depth, text, type, completion, creation time and format carry over unchanged; the
            // block and its table get new ids.
            blocks.push_back(TextDocumentBlock(std::move(blockId), block.depth(), block.text(), block.type(),
                                               block.completed(), block.createdAt(), block.format(), std::move(table)));
        }
        columns.push_back(TextDocumentColumn(std::move(columnId), column.weight(), std::move(blocks)));
    }
    // Goes through the checking constructor, so the new content is verified as a whole once more.
    return TextDocumentContent(std::move(columns));
}

TextDocumentContent TextDocumentContent::fromJson(const Json &value)
{
    // Whatever the inner cause, a refused content reads as one message.
    try {
        if (!jsonHasExactKeys(value, {"version", "columns"}) || jsonInteger(value["version"]) != 1
            || !value["columns"].is_array())
            throw textDocumentContentError();
        QList<TextDocumentColumn> columns;
        for (const Json &column : value["columns"])
            columns.push_back(TextDocumentColumn::fromJson(column));
        return TextDocumentContent(std::move(columns));
    } catch (const OrvelError &) {
        // The first handler covers the application's own errors from columns, blocks and tables,
        // the second what the JSON library throws, such as a failed type conversion.
        throw textDocumentContentError();
    } catch (const Json::exception &) {
        throw textDocumentContentError();
    }
}

TextDocumentContent TextDocumentContent::decode(const QString &text)
{
    try {
        // fromJson already reports its own failures as the content error; the handler below gives
        // text that parseJson refuses the same message.
        return fromJson(parseJson(text));
    } catch (const FormatError &) {
        throw textDocumentContentError();
    }
}

} // namespace orvel
