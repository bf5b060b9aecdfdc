#pragma once

#include "domain/document/document_revision_column.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace orvel {

// The canonical, immutable copy of one creator document: title, columns of blocks and
// the idea's optional legacy Markdown body. Snapshots are compared through encoded(),
// fingerprint() or matchesPersistedResult(); the text and digest are computed once.
class DocumentRevisionSnapshot {
public:
    // FormatError "Belge kurtarma kopyası geçersiz veya desteklenmiyor." without a
    // column or with a repeated block key, sync id or table id.
    DocumentRevisionSnapshot(QList<DocumentRevisionColumn> columns, QString title,
                             std::optional<QString> legacyMarkdownBody = std::nullopt);

    const QString &title() const { return _title; }
    const QList<DocumentRevisionColumn> &columns() const { return _columns; }
    const std::optional<QString> &legacyMarkdownBody() const { return _legacyMarkdownBody; }

    bool hasTables() const;
    int blockCount() const;

    // Version 3 with a table anywhere, else 2 with a legacy body, else 1.
    Json toJson() const;
    const QString &encoded() const;
    // Lowercase hex SHA-256 of the UTF-8 of encoded().
    const QString &fingerprint() const;

    // Whether `persisted`, read back after a save, holds what this snapshot describes.
    bool matchesPersistedResult(const DocumentRevisionSnapshot &persisted) const;
    // A copy in which every table has new random ids.
    DocumentRevisionSnapshot withFreshTableIdentities() const;

    static DocumentRevisionSnapshot fromJson(const Json &value);
    static DocumentRevisionSnapshot decode(const QString &text);

private:
    struct Cache;

    QList<DocumentRevisionColumn> _columns;
    QString _title;
    std::optional<QString> _legacyMarkdownBody;
    std::shared_ptr<Cache> _cache;
};

} // namespace orvel
