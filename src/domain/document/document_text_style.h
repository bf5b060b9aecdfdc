#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/enum_table.h"
#include "core/utils/json.h"
#include "core/utils/nullable.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace orvel {

// A block that is an item of a bulleted or a numbered list.
enum class DocumentListStyle { none, bullet, numbered };

// `start` is the left edge and `end` the right edge.
enum class DocumentAlignment { start, center, end, justify };

// Both are stored by their value names.
template <>
struct EnumTable<DocumentListStyle> {
    static constexpr EnumEntry<DocumentListStyle> entries[] = {
        {DocumentListStyle::none, u"none"},
        {DocumentListStyle::bullet, u"bullet"},
        {DocumentListStyle::numbered, u"numbered"},
    };
};

template <>
struct EnumTable<DocumentAlignment> {
    static constexpr EnumEntry<DocumentAlignment> entries[] = {
        {DocumentAlignment::start, u"start"},
        {DocumentAlignment::center, u"center"},
        {DocumentAlignment::end, u"end"},
        {DocumentAlignment::justify, u"justify"},
    };
};

struct DocumentBlockStyleChanges {
    std::optional<bool> quote{};
    std::optional<DocumentListStyle> list{};
    std::optional<DocumentAlignment> alignment{};
    Nullable<double> lineHeight{}; // null removes the line height
    std::optional<double> spaceBefore{};
    std::optional<double> spaceAfter{};
};

// The paragraph style of one block. Built unchecked; validated where it enters a
// DocumentTextStyle.
class DocumentBlockStyle {
public:
    DocumentBlockStyle() = default;
    DocumentBlockStyle(bool quote, DocumentListStyle list, DocumentAlignment alignment,
                       std::optional<double> lineHeight, double spaceBefore, double spaceAfter);

    bool quote() const { return _quote; }
    DocumentListStyle list() const { return _list; }
    DocumentAlignment alignment() const { return _alignment; }
    // A multiple of the font size.
    std::optional<double> lineHeight() const { return _lineHeight; }
    // Logical pixels.
    double spaceBefore() const { return _spaceBefore; }
    double spaceAfter() const { return _spaceAfter; }

    bool isEmpty() const;
    // FormatError "Paragraf aralığı geçersiz." for a line height outside 0.5..4 or a
    // spacing outside 0..240.
    void validate() const;
    DocumentBlockStyle copyWith(const DocumentBlockStyleChanges &changes) const;

    Json toJson() const;
    static DocumentBlockStyle fromJson(const Json &value);

    bool operator==(const DocumentBlockStyle &other) const;

private:
    bool _quote = false;
    DocumentListStyle _list = DocumentListStyle::none;
    DocumentAlignment _alignment = DocumentAlignment::start;
    std::optional<double> _lineHeight;
    double _spaceBefore = 0;
    double _spaceAfter = 0;
};

struct DocumentInlineStyleChanges {
    Nullable<qint64> color{};
    Nullable<qint64> highlight{};
    Nullable<double> fontSize{};
    Nullable<QString> link{};
};

// Text colour, highlight colour (32-bit ARGB), font size and link of a range of text.
// Built unchecked; validated where it enters a DocumentTextStyle.
class DocumentInlineStyle {
public:
    DocumentInlineStyle() = default;
    DocumentInlineStyle(std::optional<qint64> color, std::optional<qint64> highlight,
                        std::optional<double> fontSize, std::optional<QString> link);

    const std::optional<qint64> &color() const { return _color; }
    const std::optional<qint64> &highlight() const { return _highlight; }
    const std::optional<double> &fontSize() const { return _fontSize; }
    const std::optional<QString> &link() const { return _link; }

    bool isEmpty() const;
    // FormatError "Metin rengi, boyutu veya bağlantısı geçersiz." for a field outside
    // its valid values.
    void validate() const;
    DocumentInlineStyle copyWith(const DocumentInlineStyleChanges &changes) const;

    Json toJson() const;
    static DocumentInlineStyle fromJson(const Json &value);

    bool operator==(const DocumentInlineStyle &other) const = default;

private:
    std::optional<qint64> _color;
    std::optional<qint64> _highlight;
    std::optional<double> _fontSize;
    std::optional<QString> _link;
};

// One inline style over the half-open range [start, end).
struct DocumentStyleRun {
    int start = 0;
    int end = 0;
    DocumentInlineStyle style;

    bool operator==(const DocumentStyleRun &other) const = default;
};

// The style of one text: a paragraph style and sorted, non-overlapping inline style
// runs, never empty and never two touching runs with equal styles.
class DocumentTextStyle {
public:
    using Transform = std::function<DocumentInlineStyle(const DocumentInlineStyle &)>;

    DocumentTextStyle() = default;
    explicit DocumentTextStyle(DocumentBlockStyle block, const QList<DocumentStyleRun> &runs = {});

    const DocumentBlockStyle &block() const { return _block; }
    const QList<DocumentStyleRun> &runs() const { return _runs; }
    bool isEmpty() const { return _block.isEmpty() && _runs.isEmpty(); }

    void validateForText(const QString &text) const;
    DocumentInlineStyle styleAt(int offset, bool upstream = false) const;
    DocumentTextStyle replaceRange(int start, int end, int insertedLength,
                                   const std::optional<DocumentInlineStyle> &insertedStyle = std::nullopt) const;
    DocumentTextStyle rebaseText(const QString &oldText, const QString &newText) const;
    DocumentTextStyle applyRange(int start, int end, const Transform &transform) const;
    DocumentTextStyle clearRange(int start, int end) const;
    DocumentTextStyle slice(int start, int end, const std::optional<DocumentBlockStyle> &block = std::nullopt) const;
    DocumentTextStyle withBlock(const DocumentBlockStyle &block) const;

    Json toJson() const;
    Json toNullableJson() const;
    SqlValue toDatabaseValue() const;
    static DocumentTextStyle fromJson(const Json &value, const QString &text);
    static DocumentTextStyle fromDatabaseValue(const SqlValue &value, const QString &text);

    bool operator==(const DocumentTextStyle &other) const = default;

private:
    DocumentBlockStyle _block;
    QList<DocumentStyleRun> _runs;
};

size_t qHash(const DocumentBlockStyle &style, size_t seed = 0);
size_t qHash(const DocumentInlineStyle &style, size_t seed = 0);
size_t qHash(const DocumentStyleRun &run, size_t seed = 0);
size_t qHash(const DocumentTextStyle &style, size_t seed = 0);

} // namespace orvel
