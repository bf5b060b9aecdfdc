#pragma once

#include "core/utils/enum_table.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/document/document_table.h"
#include "domain/document/document_text_format.h"

#include <QString>
#include <optional>

namespace orvel {

enum class DocumentRevisionBlockType { paragraph, todo };

template <>
struct EnumTable<DocumentRevisionBlockType> {
    static constexpr EnumEntry<DocumentRevisionBlockType> entries[] = {
        {DocumentRevisionBlockType::paragraph, u"paragraph"},
        {DocumentRevisionBlockType::todo, u"todo"},
    };
};

// One block of a revision snapshot, named by a key: "persisted:" and its sync id for a
// stored block, "draft:" and more for one that exists only in an open editor.
class DocumentRevisionBlock {
public:
    static constexpr int kMaxDepth = 100000;

    // FormatError "Belge kurtarma kopyası geçersiz veya desteklenmiyor." for a broken
    // rule; a format that does not fit the text and a table over the storage budget
    // raise their own format errors.
    DocumentRevisionBlock(QString key, std::optional<QString> syncId, int depth, QString text,
                          DocumentRevisionBlockType type, bool completed, const Instant &createdAt, int priority,
                          std::optional<Instant> plannedDate, DocumentTextFormat format = {},
                          std::optional<DocumentTable> tableData = std::nullopt);

    const QString &key() const { return _key; }
    const std::optional<QString> &syncId() const { return _syncId; }
    int depth() const { return _depth; }
    const QString &text() const { return _text; }
    DocumentRevisionBlockType type() const { return _type; }
    bool completed() const { return _completed; }
    const Instant &createdAt() const { return _createdAt; }
    int priority() const { return _priority; }
    // Only the calendar date of the value counts.
    const std::optional<Instant> &plannedDate() const { return _plannedDate; }
    const DocumentTextFormat &format() const { return _format; }
    const std::optional<DocumentTable> &tableData() const { return _tableData; }

    // The same block with another table.
    DocumentRevisionBlock withTable(std::optional<DocumentTable> tableData) const;

    Json toJson() const;
    // `allowTable` admits the "table_data" key (version 3).
    static DocumentRevisionBlock fromJson(const Json &value, bool allowTable);

private:
    QString _key;
    std::optional<QString> _syncId;
    int _depth;
    QString _text;
    DocumentRevisionBlockType _type;
    bool _completed;
    Instant _createdAt;
    int _priority;
    std::optional<Instant> _plannedDate;
    DocumentTextFormat _format;
    std::optional<DocumentTable> _tableData;
};

// The one message of every refused snapshot.
FormatError documentRevisionError();

} // namespace orvel
