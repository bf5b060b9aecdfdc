#pragma once

#include "features/shared/document/dialogs/creator_overview_data.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvel {

struct CreatorDocumentReplaceColumnPreview {
    int columnIndex = 0;
    int matchCount = 0;
    int changedCount = 0; // matches whose text is not already the replacement

    QString label() const { return QString::number(columnIndex + 1) + QStringLiteral(". sütun"); }
};

// A reviewed replacement over the columns in scope: every column's matches counted and its
// replacement prepared against the controller as it was; applied all at once or not at all.
class CreatorDocumentReplacePlan {
public:
    // FormatError "Aranan metin boş olamaz. Arama ve yeni metin tek satırlı, geçerli metin
    // olmalı." for unusable texts, "Belge sütunları değişti. Pencereyi yeniden açın." for no,
    // repeated or negative columns, "Önce yazmakta olduğunuz kelimeyi tamamlayın." when a
    // column cannot prepare its replacement; the controllers' own format errors pass on.
    static CreatorDocumentReplacePlan preview(const QList<CreatorOverviewColumn> &columns, bool caseSensitive,
                                              std::optional<int> columnIndex, const QString &query,
                                              const QString &replacement);

    const QString &query() const { return _query; }
    const QString &replacement() const { return _replacement; }
    const QString &scopeLabel() const { return _scopeLabel; }
    const QList<CreatorDocumentReplaceColumnPreview> &columns() const { return _columns; }

    int totalMatches() const;
    int changedMatches() const;
    int affectedColumnCount() const;
    // Every prepared replacement is still current in its controller.
    bool isCurrent() const;
    // The number of replaced matches, 0 when nothing was applied.
    int apply() const;

private:
    CreatorDocumentReplacePlan() = default;

    QString _query;
    QString _replacement;
    QString _scopeLabel;
    QList<CreatorDocumentReplaceColumnPreview> _columns;
    QList<EditorPreparedTextReplacement> _replacements;
};

} // namespace orvel
