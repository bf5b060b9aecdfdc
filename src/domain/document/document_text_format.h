#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "domain/document/document_text_style.h"

#include <QList>
#include <QString>

namespace orvel {

// The character marks, each carrying its bit.
enum class DocumentTextMark { bold = 1, italic = 2, underline = 4, strikeThrough = 8 };

// One run of marks over [start, end); a plain record that checks nothing.
struct DocumentTextRun {
    int start = 0;
    int end = 0;
    int marks = 0; // bit set of DocumentTextMark

    bool operator==(const DocumentTextRun &other) const = default;
};

// The immutable rich-text format of one text held beside it by its owner: heading
// level, sorted non-overlapping mark runs and the paragraph and inline style. Offsets
// are UTF-16 code units. Every operation returns a new format; only validateForText,
// isTextBoundary, fromJson, fromDatabaseValue and rebaseText look at a text.
class DocumentTextFormat {
public:
    DocumentTextFormat() = default;
    explicit DocumentTextFormat(int headingLevel, const QList<DocumentTextRun> &runs = {},
                                DocumentTextStyle style = {});

    int headingLevel() const { return _headingLevel; }
    const QList<DocumentTextRun> &runs() const { return _runs; }
    const DocumentTextStyle &style() const { return _style; }
    bool isEmpty() const { return _headingLevel == 0 && _runs.isEmpty() && _style.isEmpty(); }

    void validateForText(const QString &text) const;
    static bool isTextBoundary(const QString &text, qsizetype offset);

    int marksAt(int offset, bool upstream = false) const;
    bool hasMark(int start, int end, DocumentTextMark mark) const;
    DocumentTextFormat replaceRange(int start, int end, int insertedLength) const;
    DocumentTextFormat rebaseText(const QString &oldText, const QString &newText) const;
    DocumentTextFormat slice(int start, int end, int headingLevel) const;
    DocumentTextFormat applyMark(int start, int end, DocumentTextMark mark, bool set) const;
    DocumentTextFormat clearRange(int start, int end) const;
    DocumentTextFormat withHeading(int headingLevel) const;
    DocumentTextFormat withStyle(const DocumentTextStyle &style) const;

    // Version 2 with "style" when the style is not empty, else version 1.
    Json toJson() const;
    Json toNullableJson() const;
    // Version 1 without the style; null when there is neither heading nor run.
    Json toLegacyNullableJson() const;
    SqlValue toDatabaseValue() const;
    static DocumentTextFormat fromJson(const Json &value, const QString &text, bool allowExtended = true);
    // The style lives in a column of its own.
    static DocumentTextFormat fromDatabaseValue(const SqlValue &value, const QString &text,
                                                const SqlValue &style = {});

    bool operator==(const DocumentTextFormat &other) const = default;

private:
    template <class Transform>
    DocumentTextFormat transformRange(int start, int end, Transform transform) const;

    int _headingLevel = 0;
    QList<DocumentTextRun> _runs;
    DocumentTextStyle _style;
};

size_t qHash(const DocumentTextRun &run, size_t seed = 0);
size_t qHash(const DocumentTextFormat &format, size_t seed = 0);

} // namespace orvel
