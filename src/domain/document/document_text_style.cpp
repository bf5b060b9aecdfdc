/*
 * Holds the styling that marks do not cover: settings of the whole paragraph, and colours, font
 * size and link over ranges of the text. The block and inline constructors accept any values; a
 * bad one is caught by validate, which the DocumentTextStyle constructor calls for the block and
 * for the runs. Edits build their result through that constructor, so their values are checked
 * again. Positions are compared with a text only in validateForText, rebaseText and the readers,
 * so the owner must pass the text that the style belongs to.
 */
#include "domain/document/document_text_style.h"

#include "core/errors/errors.h"
#include "domain/document/document_json.h"
#include "domain/document/document_link.h"
#include "domain/document/document_run_edits.h"
#include "domain/document/document_text_boundary.h"

#include <QHashFunctions>
#include <cmath>

namespace orvel {
namespace {

FormatError blockRangeError() { return FormatError(QStringLiteral("Paragraf aralığı geçersiz.")); }
FormatError inlineValueError() { return FormatError(QStringLiteral("Metin rengi, boyutu veya bağlantısı geçersiz.")); }
FormatError styleContractError() { return FormatError(QStringLiteral("Metin stili sözleşmesi geçersiz.")); }

// Both limits are allowed; NaN and the infinities are not.
bool withinRange(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// 0.0 and -0.0 are equal numbers but are written apart, so a style equal to another writes the same JSON.
bool sameWrittenSpacing(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

// No colour is valid. The upper half of the 32-bit range does not fit a signed int, hence the
// 64-bit type.
bool isColor(const std::optional<qint64> &color)
{
    return !color || (*color >= 0 && *color <= 0xFFFFFFFFLL);
}

// A value that is not a string gives none, so the caller can refuse it together with an unknown
// code in one test.
template <class Enum>
std::optional<Enum> enumField(const Json &value)
{
    return value.is_string() ? fromCode<Enum>(jsonQString(value)) : std::nullopt;
}

// An optional integer field of an inline style map: null or missing gives none.
std::optional<qint64> optionalColorField(const Json &map, std::string_view key)
{
    const Json &value = jsonEntry(map, key);
    if (value.is_null())
        return std::nullopt;
    // A number written with a fraction part, such as 1.0, is refused here, although font_size
    // accepts it.
    if (!value.is_number_integer())
        throw styleContractError();
    const std::optional<qint64> integer = jsonInteger(value);
    if (!integer)
        throw inlineValueError(); // an integer beyond 64 bits is no colour
    return integer;
}

void throwRangeError(const char *message) { throw RangeError(QString::fromUtf8(message)); }

} // namespace

DocumentBlockStyle::DocumentBlockStyle(bool quote, DocumentListStyle list, DocumentAlignment alignment,
                                       std::optional<double> lineHeight, double spaceBefore, double spaceAfter)
    : _quote(quote), _list(list), _alignment(alignment), _lineHeight(lineHeight), _spaceBefore(spaceBefore),
      _spaceAfter(spaceAfter)
{
}

// Compares with the default of each setting. Spacing of -0.0 counts as empty too, because it
// equals 0 as a number.
bool DocumentBlockStyle::isEmpty() const
{
    return !_quote && _list == DocumentListStyle::none && _alignment == DocumentAlignment::start && !_lineHeight
        && _spaceBefore == 0 && _spaceAfter == 0;
}

// A missing line height passes. Spacing of -0.0 also passes, since it is not below 0, which is why
// equality has to look at the sign.
void DocumentBlockStyle::validate() const
{
    if ((_lineHeight && !withinRange(*_lineHeight, 0.5, 4)) || !withinRange(_spaceBefore, 0, 240)
        || !withinRange(_spaceAfter, 0, 240))
        throw blockRangeError();
}

// Line height is itself optional, so its change must tell "keep it" from "remove it"; applyTo
// handles that, while the other fields use changed. The result is not validated until validate
// runs or it enters a DocumentTextStyle.
DocumentBlockStyle DocumentBlockStyle::copyWith(const DocumentBlockStyleChanges &changes) const
{
    return DocumentBlockStyle(changed(changes.quote, _quote), changed(changes.list, _list),
                              changed(changes.alignment, _alignment), changes.lineHeight.applyTo(_lineHeight),
                              changed(changes.spaceBefore, _spaceBefore), changed(changes.spaceAfter, _spaceAfter));
}

// All six keys are written even at their defaults, with null for a missing line height, because
// fromJson demands exactly this set.
Json DocumentBlockStyle::toJson() const
{
    Json map = Json::object();
    map["quote"] = _quote;
    map["list"] = jsonString(toCode(_list));
    map["align"] = jsonString(toCode(_alignment));
    map["line_height"] = _lineHeight ? Json(*_lineHeight) : Json(nullptr);
    map["space_before"] = _spaceBefore;
    map["space_after"] = _spaceAfter;
    return map;
}

DocumentBlockStyle DocumentBlockStyle::fromJson(const Json &value)
{
    // The key check comes first, so the lookups after it find their entries. Wrong types are
    // refused here as FormatError, before any get call could fail on them.
    if (!jsonHasExactKeys(value, {"quote", "list", "align", "line_height", "space_before", "space_after"})
        || !value["quote"].is_boolean() || !value["space_before"].is_number() || !value["space_after"].is_number()
        || !(value["line_height"].is_null() || value["line_height"].is_number()))
        throw FormatError(QStringLiteral("Paragraf biçimi sözleşmesi geçersiz."));
    const auto list = enumField<DocumentListStyle>(value["list"]);
    const auto alignment = enumField<DocumentAlignment>(value["align"]);
    if (!list || !alignment)
        throw FormatError(QStringLiteral("Paragraf biçimi geçersiz."));
    const Json &lineHeight = value["line_height"];
    DocumentBlockStyle block(value["quote"].get<bool>(), *list, *alignment,
                             lineHeight.is_null() ? std::nullopt : std::optional<double>(lineHeight.get<double>()),
                             value["space_before"].get<double>(), value["space_after"].get<double>());
    // The constructor checks no ranges, so a line height of 9 would get through without this call.
    block.validate();
    return block;
}

// Written out instead of defaulted because of the sign of zero in the two spacings. Line height
// needs no such care: validate allows nothing below 0.5, so a valid one is never zero.
bool DocumentBlockStyle::operator==(const DocumentBlockStyle &other) const
{
    return _quote == other._quote && _list == other._list && _alignment == other._alignment
        && _lineHeight == other._lineHeight && sameWrittenSpacing(_spaceBefore, other._spaceBefore)
        && sameWrittenSpacing(_spaceAfter, other._spaceAfter);
}

DocumentInlineStyle::DocumentInlineStyle(std::optional<qint64> color, std::optional<qint64> highlight,
                                         std::optional<double> fontSize, std::optional<QString> link)
    : _color(color), _highlight(highlight), _fontSize(fontSize), _link(std::move(link))
{
}

bool DocumentInlineStyle::isEmpty() const
{
    return !_color && !_highlight && !_fontSize && !_link;
}

// Fields that are not set pass. A font size must lie from 4 to 200, and isSafeDocumentLink decides
// about the link.
void DocumentInlineStyle::validate() const
{
    if (!isColor(_color) || !isColor(_highlight) || (_fontSize && !withinRange(*_fontSize, 4, 200))
        || (_link && !isSafeDocumentLink(*_link)))
        throw inlineValueError();
}

// Every field here is optional, so all four changes go through applyTo, which can leave a field
// without a value.
DocumentInlineStyle DocumentInlineStyle::copyWith(const DocumentInlineStyleChanges &changes) const
{
    return DocumentInlineStyle(changes.color.applyTo(_color), changes.highlight.applyTo(_highlight),
                               changes.fontSize.applyTo(_fontSize), changes.link.applyTo(_link));
}

// Unlike the block's map, this one leaves out fields that are not set; fromJson reads a missing
// key as none.
Json DocumentInlineStyle::toJson() const
{
    Json map = Json::object();
    if (_color)
        map["color"] = *_color;
    if (_highlight)
        map["highlight"] = *_highlight;
    if (_fontSize)
        map["font_size"] = *_fontSize;
    if (_link)
        map["link"] = jsonString(*_link);
    return map;
}

DocumentInlineStyle DocumentInlineStyle::fromJson(const Json &value)
{
    if (!value.is_object())
        throw styleContractError();
    // Any of the four keys may be missing, but no other key is tolerated. An empty map therefore
    // passes here, while the run check in the DocumentTextStyle constructor turns down the empty
    // style it yields.
    for (const auto &item : value.items()) {
        const std::string &key = item.key();
        if (key != "color" && key != "highlight" && key != "font_size" && key != "link")
            throw styleContractError();
    }
    const Json &fontSize = jsonEntry(value, "font_size");
    const Json &link = jsonEntry(value, "link");
    // The types must be settled before the values are converted below, so that a wrong one ends in
    // FormatError.
    if (!(fontSize.is_null() || fontSize.is_number()) || !(link.is_null() || link.is_string()))
        throw styleContractError();
    DocumentInlineStyle style(optionalColorField(value, "color"), optionalColorField(value, "highlight"),
                              fontSize.is_null() ? std::nullopt : std::optional<double>(fontSize.get<double>()),
                              link.is_null() ? std::nullopt : std::optional<QString>(jsonQString(link)));
    style.validate();
    return style;
}

// Normalises the runs first and validates the block afterwards. Neighbouring runs are compared by
// their whole style, signless or not in every field that operator== looks at.
DocumentTextStyle::DocumentTextStyle(DocumentBlockStyle block, const QList<DocumentStyleRun> &runs)
    : _block(std::move(block)),
      _runs(document_runs::normalised(
          runs,
          [](const DocumentStyleRun &run) {
              // A bad colour, size or link throws its own error from inside the check, while an
              // empty style only returns false and counts as a bad run.
              run.style.validate();
              return !run.style.isEmpty();
          },
          [](const DocumentStyleRun &a, const DocumentStyleRun &b) { return a.style == b.style; },
          FormatError(QStringLiteral("Metin stili aralıkları geçersiz."))))
{
    _block.validate();
}

// A run may end at the text's length but not after it, and neither end may split a surrogate pair.
void DocumentTextStyle::validateForText(const QString &text) const
{
    _block.validate();
    for (const DocumentStyleRun &run : _runs) {
        if (run.end > text.size() || !isDocumentTextBoundary(text, run.start) || !isDocumentTextBoundary(text, run.end))
            throw FormatError(QStringLiteral("Metin stili aralıkları metinle eşleşmiyor."));
        run.style.validate();
    }
}

// Looks before the offset when upstream and after it otherwise. For a run over [2, 5), offset 2
// has the style downstream and an empty one upstream; with no run around it the result is always
// empty.
DocumentInlineStyle DocumentTextStyle::styleAt(int offset, bool upstream) const
{
    for (const DocumentStyleRun &run : _runs) {
        const bool inside = upstream ? (run.start < offset && offset <= run.end)
                                     : (run.start <= offset && offset < run.end);
        if (inside)
            return run.style;
    }
    return {};
}

DocumentTextStyle DocumentTextStyle::replaceRange(int start, int end, int insertedLength,
                                                  const std::optional<DocumentInlineStyle> &insertedStyle) const
{
    if (start < 0 || end < start || insertedLength < 0)
        throwRangeError("Geçersiz metin değişikliği.");
    // A given style wins even when it is empty, which makes the inserted text plain. Otherwise a
    // caret continues the style before it, and a replacement takes the style at start: with a
    // colour over [0, 4), putting five units in place of [1, 3) gives an inserted run over [1, 6).
    const DocumentInlineStyle inserted = insertedStyle ? *insertedStyle : styleAt(start, start == end && start > 0);
    std::optional<DocumentStyleRun> insertedRun;
    // An empty style gets no run, because the constructor's check does not accept one.
    if (insertedLength > 0 && !inserted.isEmpty())
        insertedRun = DocumentStyleRun{start, start + insertedLength, inserted};
    return DocumentTextStyle(_block, document_runs::replaced(_runs, start, end, insertedLength, insertedRun));
}

DocumentTextStyle DocumentTextStyle::rebaseText(const QString &oldText, const QString &newText) const
{
    // Only runs carry offsets, so a style with paragraph settings alone fits any text unchanged.
    if (oldText == newText || _runs.isEmpty())
        return *this;
    // The runs must fit the old text before they are moved. From "abcdef" to "abef" the edit is 2,
    // 4, 2, so replaceRange removes two units and a run over [4, 6) moves to [2, 4).
    validateForText(oldText);
    const DocumentTextEdit edit = findDocumentTextEdit(oldText, newText);
    return replaceRange(edit.start, edit.oldEnd, edit.newEnd - edit.start);
}

// Passes the styles found in the range through the transform and rebuilds the runs. Stretches
// without a run reach it as an empty style, so it can add styling as well as change it.
DocumentTextStyle DocumentTextStyle::applyRange(int start, int end, const Transform &transform) const
{
    if (start < 0 || end < start)
        throwRangeError("Geçersiz metin seçimi.");
    // An empty range holds no character that could carry a style, so the transform is not called.
    if (start == end)
        return *this;
    return DocumentTextStyle(
        _block, document_runs::transformed(
                    _runs, start, end, [this](int offset) { return styleAt(offset); },
                    [&transform](const DocumentInlineStyle &style) {
                        // The result is validated at once, so a bad value throws before a new
                        // style exists; this object stays as it was.
                        DocumentInlineStyle result = transform(style);
                        result.validate();
                        return result;
                    },
                    [](const DocumentInlineStyle &style) { return style.isEmpty(); },
                    [](int p, int q, const DocumentInlineStyle &style) { return DocumentStyleRun{p, q, style}; }));
}

// Each stretch becomes an empty style and so loses its run; the paragraph settings are kept.
DocumentTextStyle DocumentTextStyle::clearRange(int start, int end) const
{
    return applyRange(start, end, [](const DocumentInlineStyle &) { return DocumentInlineStyle(); });
}

// Without a given block the piece keeps this paragraph's settings. The range check here also
// serves DocumentTextFormat::slice, which has none of its own.
DocumentTextStyle DocumentTextStyle::slice(int start, int end, const std::optional<DocumentBlockStyle> &block) const
{
    if (start < 0 || end < start)
        throwRangeError("Geçersiz metin seçimi.");
    return DocumentTextStyle(block ? *block : _block, document_runs::sliced(_runs, start, end));
}

// Building through the constructor validates the new block, so an out-of-range spacing throws
// here.
DocumentTextStyle DocumentTextStyle::withBlock(const DocumentBlockStyle &block) const
{
    return DocumentTextStyle(block, _runs);
}

Json DocumentTextStyle::toJson() const
{
    Json runs = Json::array();
    for (const DocumentStyleRun &run : _runs) {
        Json map = Json::object();
        map["start"] = run.start;
        map["end"] = run.end;
        map["style"] = run.style.toJson();
        runs.push_back(std::move(map));
    }
    Json map = Json::object();
    // This number belongs to the style's own map and is separate from the 2 that the surrounding
    // format writes.
    map["version"] = 1;
    map["block"] = _block.toJson();
    map["runs"] = std::move(runs);
    return map;
}

Json DocumentTextStyle::toNullableJson() const
{
    return isEmpty() ? Json(nullptr) : toJson();
}

// An empty style is stored as SQL null, which fromDatabaseValue turns back into an empty style.
SqlValue DocumentTextStyle::toDatabaseValue() const
{
    return isEmpty() ? SqlValue() : SqlValue(writeJson(toJson()));
}

DocumentTextStyle DocumentTextStyle::fromJson(const Json &value, const QString &text)
{
    if (value.is_null())
        return {};
    // The exact key set is checked first, so the three lookups that follow always find an entry.
    if (!jsonHasExactKeys(value, {"version", "block", "runs"}) || jsonInteger(value["version"]) != 1
        || !value["runs"].is_array())
        throw styleContractError();
    const Json &runList = value["runs"];
    // A run covers at least one code unit, so a list longer than the text cannot be valid, and the
    // reserve stays bounded by the text.
    if (runList.size() > static_cast<std::size_t>(text.size()))
        throw styleContractError();
    QList<DocumentStyleRun> runs;
    runs.reserve(static_cast<qsizetype>(runList.size()));
    for (const Json &element : runList) {
        // A missing start also stands for a wrong key set, so "end" is looked up only when the
        // element is known to have it.
        const std::optional<qint64> start = jsonHasExactKeys(element, {"start", "end", "style"})
            ? jsonInteger(element["start"]) : std::nullopt;
        const std::optional<qint64> end = start ? jsonInteger(element["end"]) : std::nullopt;
        // The boundary test limits both numbers to 0 up to the text's length before they are
        // narrowed to int; a value of 5000000000 fails here for a short text instead of wrapping
        // round.
        if (!end || !isDocumentTextBoundary(text, *start) || !isDocumentTextBoundary(text, *end))
            throw FormatError(QStringLiteral("Metin stili aralığı geçersiz."));
        runs.push_back({static_cast<int>(*start), static_cast<int>(*end), DocumentInlineStyle::fromJson(element["style"])});
    }
    DocumentTextStyle style(DocumentBlockStyle::fromJson(value["block"]), runs);
    style.validateForText(text);
    return style;
}

DocumentTextStyle DocumentTextStyle::fromDatabaseValue(const SqlValue &value, const QString &text)
{
    if (value.isNull())
        return {};
    if (!value.isText())
        throw FormatError(QStringLiteral("Metin stili JSON olmalı."));
    return fromJson(parseJson(value.toText()), text);
}

// Hashes whether a line height exists beside its value, so that none and 0 are fed in differently.
// Field values that operator== treats as equal must go on giving equal hashes.
size_t qHash(const DocumentBlockStyle &style, size_t seed)
{
    return qHashMulti(seed, style.quote(), static_cast<int>(style.list()), static_cast<int>(style.alignment()),
                      style.lineHeight().has_value(), style.lineHeight().value_or(0), style.spaceBefore(),
                      style.spaceAfter());
}

// The has_value flags keep "no colour" apart from colour 0, and a missing link apart from an empty
// one.
size_t qHash(const DocumentInlineStyle &style, size_t seed)
{
    return qHashMulti(seed, style.color().has_value(), style.color().value_or(0), style.highlight().has_value(),
                      style.highlight().value_or(0), style.fontSize().has_value(), style.fontSize().value_or(0),
                      style.link().has_value(), style.link().value_or(QString()));
}

size_t qHash(const DocumentStyleRun &run, size_t seed)
{
    return qHashMulti(seed, run.start, run.end, run.style);
}

size_t qHash(const DocumentTextStyle &style, size_t seed)
{
    return qHashMulti(seed, style.block(), qHashRange(style.runs().begin(), style.runs().end()));
}

} // namespace orvel
