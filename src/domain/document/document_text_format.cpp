/*
 * Keeps the heading, mark runs and style of a text in step while that text is edited, cut, stored
 * and read back. Text edits end in replaceRange, which moves the mark runs and the style's runs by
 * the same numbers; rebaseText first works those numbers out from two texts. The constructor
 * checks values without knowing a text, so the fit to a text is a separate step, validateForText,
 * which fromJson runs before it returns. In the database the style is kept apart from the marks,
 * and fromDatabaseValue joins the two again.
 */
#include "domain/document/document_text_format.h"

#include "core/errors/errors.h"
#include "domain/document/document_json.h"
#include "domain/document/document_run_edits.h"
#include "domain/document/document_text_boundary.h"

#include <QHashFunctions>
#include <algorithm>
#include <climits>

namespace orvel {
namespace {

FormatError contractError() { return FormatError(QStringLiteral("Metin biçimi sözleşmesi geçersiz.")); }

void checkHeading(int headingLevel)
{
    if (headingLevel < 0 || headingLevel > 3)
        throw FormatError(QStringLiteral("Başlık düzeyi 0..3 olmalı."));
}

void throwSelectionError() { throw RangeError(QStringLiteral("Geçersiz metin seçimi.")); }

} // namespace

// A run is acceptable with marks from 1 to 15: at least one of the four bits and nothing beyond
// them. No text is at hand, so runs reaching past its end are not noticed until validateForText.
DocumentTextFormat::DocumentTextFormat(int headingLevel, const QList<DocumentTextRun> &runs, DocumentTextStyle style)
    : _headingLevel(headingLevel),
      _runs(document_runs::normalised(
          runs, [](const DocumentTextRun &run) { return run.marks >= 1 && run.marks <= 15; },
          [](const DocumentTextRun &a, const DocumentTextRun &b) { return a.marks == b.marks; },
          FormatError(QStringLiteral("Metin biçimi aralıkları geçersiz.")))),
      _style(std::move(style))
{
    checkHeading(headingLevel);
}

// A run may end exactly at the text's length. If the text starts with an emoji of two code units,
// a run ending at 1 is refused because it would split the pair.
void DocumentTextFormat::validateForText(const QString &text) const
{
    _style.validateForText(text);
    for (const DocumentTextRun &run : _runs)
        if (run.end > text.size() || !isTextBoundary(text, run.start) || !isTextBoundary(text, run.end))
            throw FormatError(QStringLiteral("Metin biçimi aralığı metinle eşleşmiyor."));
}

bool DocumentTextFormat::isTextBoundary(const QString &text, qsizetype offset)
{
    return isDocumentTextBoundary(text, offset);
}

// Upstream asks about the character before the offset, otherwise the one after it counts. For a
// run over [2, 5), offset 5 has its marks only upstream and offset 2 only downstream.
int DocumentTextFormat::marksAt(int offset, bool upstream) const
{
    for (const DocumentTextRun &run : _runs) {
        const bool inside = upstream ? (run.start < offset && offset <= run.end)
                                     : (run.start <= offset && offset < run.end);
        if (inside)
            return run.marks;
    }
    return 0;
}

// Walks the sorted runs and moves position to the end of the stretch proven so far. Bold over [0,
// 3) and bold italic over [3, 6) together satisfy bold for 1 to 5: position goes from 1 to 3, and
// the second run reaches past 5. A gap or a run without the bit ends the walk with false.
bool DocumentTextFormat::hasMark(int start, int end, DocumentTextMark mark) const
{
    const int bit = static_cast<int>(mark);
    // An empty range has no characters to test, so the one after the caret decides.
    if (start >= end)
        return (marksAt(start) & bit) != 0;
    int position = start;
    for (const DocumentTextRun &run : _runs) {
        if (run.end <= position)
            continue;
        if (run.start > position || (run.marks & bit) == 0)
            return false;
        if (run.end >= end)
            return true;
        position = run.end;
    }
    return false;
}

DocumentTextFormat DocumentTextFormat::replaceRange(int start, int end, int insertedLength) const
{
    if (start < 0 || end < start || insertedLength < 0)
        throw RangeError(QStringLiteral("Geçersiz metin değişikliği."));
    // Typing at a caret continues the marks of the character before it; at offset 0, or when a
    // range is replaced, the character at start decides. With bold over [0, 3), two units inserted
    // at 3 become a bold run over [3, 5).
    const int inherited = marksAt(start, start == end && start > 0);
    std::optional<DocumentTextRun> insertedRun;
    // Unmarked insertions get no run, since marks of 0 fail the constructor's check.
    if (insertedLength > 0 && inherited != 0)
        insertedRun = DocumentTextRun{start, start + insertedLength, inherited};
    return DocumentTextFormat(_headingLevel, document_runs::replaced(_runs, start, end, insertedLength, insertedRun),
                              _style.replaceRange(start, end, insertedLength));
}

DocumentTextFormat DocumentTextFormat::rebaseText(const QString &oldText, const QString &newText) const
{
    // Without runs there are no offsets to move; heading and paragraph settings do not depend on
    // the text's length.
    if (oldText == newText || (_runs.isEmpty() && _style.runs().isEmpty()))
        return *this;
    // Offsets that do not fit the old text throw FormatError here instead of being moved to wrong
    // places. With bold over [4, 7) of "abc def", the new text "abcX def" gives an edit of 3, 3,
    // 4, so the run moves to [5, 8).
    validateForText(oldText);
    const DocumentTextEdit edit = findDocumentTextEdit(oldText, newText);
    return replaceRange(edit.start, edit.oldEnd, edit.newEnd - edit.start);
}

DocumentTextFormat DocumentTextFormat::slice(int start, int end, int headingLevel) const
{
    // Cutting the style first also checks the range: a negative start or an end before start
    // throws RangeError before the marks are touched.
    DocumentTextStyle style = _style.slice(start, end);
    return DocumentTextFormat(headingLevel, document_runs::sliced(_runs, start, end), std::move(style));
}

// Maps the marks of each stretch in the range through the given function; a stretch that comes out
// as 0 leaves no run. Since no text is known, an end past the text is not refused here.
template <class Transform>
DocumentTextFormat DocumentTextFormat::transformRange(int start, int end, Transform transform) const
{
    if (start < 0 || end < start)
        throwSelectionError();
    if (start == end)
        return *this;
    return DocumentTextFormat(
        _headingLevel,
        document_runs::transformed(
            _runs, start, end, [this](int offset) { return marksAt(offset); }, transform,
            [](int marks) { return marks == 0; }, [](int p, int q, int marks) { return DocumentTextRun{p, q, marks}; }),
        _style);
}

DocumentTextFormat DocumentTextFormat::applyMark(int start, int end, DocumentTextMark mark, bool set) const
{
    const int bit = static_cast<int>(mark);
    // Setting bold on italic gives 2 | 1 = 3; clearing it again gives 3 & ~1 = 2, so the other
    // marks survive.
    return transformRange(start, end, [bit, set](int marks) { return set ? (marks | bit) : (marks & ~bit); });
}

// Removes marks and inline styles together, while the heading and the paragraph settings stay.
DocumentTextFormat DocumentTextFormat::clearRange(int start, int end) const
{
    const DocumentTextFormat cleared = transformRange(start, end, [](int) { return 0; });
    return cleared.withStyle(_style.clearRange(start, end));
}

DocumentTextFormat DocumentTextFormat::withHeading(int headingLevel) const
{
    // The copy below bypasses the constructor, so the level has to be checked here.
    checkHeading(headingLevel);
    DocumentTextFormat copy = *this;
    copy._headingLevel = headingLevel;
    return copy;
}

DocumentTextFormat DocumentTextFormat::withStyle(const DocumentTextStyle &style) const
{
    DocumentTextFormat copy = *this;
    copy._style = style;
    return copy;
}

Json DocumentTextFormat::toJson() const
{
    Json runs = Json::array();
    for (const DocumentTextRun &run : _runs) {
        Json map = Json::object();
        map["start"] = run.start;
        map["end"] = run.end;
        map["marks"] = run.marks;
        runs.push_back(std::move(map));
    }
    Json map = Json::object();
    // fromJson takes version 1 only with three keys and version 2 only with four, so the number
    // and the "style" key must change together.
    map["version"] = _style.isEmpty() ? 1 : 2;
    map["heading"] = _headingLevel;
    map["runs"] = std::move(runs);
    if (!_style.isEmpty())
        map["style"] = _style.toJson();
    return map;
}

Json DocumentTextFormat::toNullableJson() const
{
    return isEmpty() ? Json(nullptr) : toJson();
}

Json DocumentTextFormat::toLegacyNullableJson() const
{
    if (_headingLevel == 0 && _runs.isEmpty())
        return nullptr;
    // Emptying the style makes toJson choose version 1, the only version fromDatabaseValue accepts
    // for this column.
    return withStyle({}).toJson();
}

// A format that holds nothing but a style becomes SQL null here, so the style has to be saved
// separately or it is lost.
SqlValue DocumentTextFormat::toDatabaseValue() const
{
    const Json legacy = toLegacyNullableJson();
    return legacy.is_null() ? SqlValue() : SqlValue(writeJson(legacy));
}

DocumentTextFormat DocumentTextFormat::fromJson(const Json &value, const QString &text, bool allowExtended)
{
    if (value.is_null())
        return {};
    if (!value.is_object())
        throw contractError();
    const std::optional<qint64> version = jsonInteger(jsonEntry(value, "version"));
    const bool isVersion1 = version == 1 && value.size() == 3;
    const bool isVersion2 = allowExtended && version == 2 && value.size() == 4 && value.contains("style");
    const std::optional<qint64> heading = jsonInteger(jsonEntry(value, "heading"));
    // The key count together with the named lookups rules out unknown keys: a version 1 map has
    // room for version, heading and runs only.
    if (!(isVersion1 || isVersion2) || !heading || !jsonEntry(value, "runs").is_array())
        throw contractError();
    const Json &runList = value["runs"];
    // Each run covers at least one code unit, so a longer list cannot be valid; the limit also
    // bounds the reserve below. An empty text allows no runs.
    if (runList.size() > static_cast<std::size_t>(text.size()))
        throw FormatError(QStringLiteral("Metin biçimi aralık sayısı geçersiz."));
    QList<DocumentTextRun> runs;
    runs.reserve(static_cast<qsizetype>(runList.size()));
    for (const Json &element : runList) {
        const bool shaped = jsonHasExactKeys(element, {"start", "end", "marks"});
        const std::optional<qint64> start = shaped ? jsonInteger(element["start"]) : std::nullopt;
        const std::optional<qint64> end = shaped ? jsonInteger(element["end"]) : std::nullopt;
        const std::optional<qint64> marks = shaped ? jsonInteger(element["marks"]) : std::nullopt;
        if (!start || !end || !marks)
            throw FormatError(QStringLiteral("Metin biçimi aralığı geçersiz."));
        // Values beyond int are refused by the constructor or by validateForText below.
        const auto clamp = [](qint64 v) { return static_cast<int>(std::clamp<qint64>(v, -1, INT_MAX)); };
        runs.push_back({clamp(*start), clamp(*end), clamp(*marks)});
    }
    DocumentTextStyle style = isVersion2 ? DocumentTextStyle::fromJson(value["style"], text) : DocumentTextStyle();
    // Both limits lie just outside 0..3, so a huge heading fits an int and is still refused: 900
    // becomes 4, which checkHeading rejects.
    const qint64 headingLevel = std::clamp<qint64>(*heading, -1, 4);
    DocumentTextFormat format(static_cast<int>(headingLevel), runs, std::move(style));
    format.validateForText(text);
    return format;
}

DocumentTextFormat DocumentTextFormat::fromDatabaseValue(const SqlValue &value, const QString &text,
                                                         const SqlValue &style)
{
    if (!value.isNull() && !value.isText())
        throw FormatError(QStringLiteral("Metin biçimi JSON metni olmalı."));
    // Passing false refuses a version 2 map, so a style cannot arrive through this column as well
    // as its own.
    const DocumentTextFormat format = value.isNull() ? DocumentTextFormat()
                                                     : fromJson(parseJson(value.toText()), text, false);
    return format.withStyle(DocumentTextStyle::fromDatabaseValue(style, text));
}

size_t qHash(const DocumentTextRun &run, size_t seed)
{
    return qHashMulti(seed, run.start, run.end, run.marks);
}

size_t qHash(const DocumentTextFormat &format, size_t seed)
{
    return qHashMulti(seed, format.headingLevel(), qHashRange(format.runs().begin(), format.runs().end()),
                      format.style());
}

} // namespace orvel
