#pragma once

#include "editor/controller/editor_document_controller.h"
#include "editor/metrics/editor_text_metrics.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvel {

// One column of an open document as the overview and replace dialogs see it: its position
// and its live editing controller, which the host owns.
struct CreatorOverviewColumn {
    int index = 0;
    EditorDocumentController *controller = nullptr;
};

// One search hit or one heading of a column, as it was when the overview was built.
class CreatorOverviewTarget {
public:
    int columnIndex = 0;
    const EditorDocumentController *controller = nullptr;
    int rowKey = 0;
    int start = 0;
    int end = 0;
    QString text;
    bool isHeading = false;
    int headingLevel = 0;
    std::optional<QString> tableId{};
    std::optional<QString> cellId{};

    // "2. sütun", with " · Tablo hücresi" for a cell.
    QString label() const;
    // The target as a selection of `controller`'s text, while it still points at the same row text.
    std::optional<EditorTextSelection> resolve(const EditorDocumentController &controller) const;
    // The target as a content match, cells included, while it still points at the same text.
    std::optional<EditorContentMatch> resolveContentMatch(const EditorDocumentController &controller) const;
    bool isCurrent(const EditorDocumentController &controller) const;
};

// The headings, the hits of a query and the word and character counts of the columns in scope.
struct CreatorOverviewData {
    QList<CreatorOverviewColumn> columns; // in scope, by index
    QList<CreatorOverviewTarget> headings;
    QList<CreatorOverviewTarget> matches;
    EditorTextMetrics metrics;

    static CreatorOverviewData fromColumns(const QList<CreatorOverviewColumn> &columns, bool caseSensitive,
                                           std::optional<int> columnIndex, const QString &query);
};

// "Tüm sütunlar (N)" for every column, "N. sütun" for the column of index N - 1.
QString creatorOverviewScopeLabel(std::optional<int> columnIndex, int columnCount);

// The text around a hit: up to 42 code units before and 64 after, never splitting a
// surrogate pair, with "…" where the text goes on. `before`, `hit` and `after` are the parts.
struct CreatorOverviewPreview {
    QString before;
    QString hit;
    QString after;
};
CreatorOverviewPreview creatorOverviewMatchPreview(const QString &text, int start, int end);

} // namespace orvel
