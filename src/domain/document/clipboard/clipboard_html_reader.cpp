/*
 * Turns a parsed HTML fragment into a flat list of editor rows. read() walks the root's children
 * and hands them to visitBlock, visitList and visitInline, which recurse through each other, each
 * deriving a BlockMetadata from its element and the inherited one. Text gathers in a RowBuilder
 * until a nested block starts or the block ends; emitRows then splits it at newlines and appends
 * the lines to _rows. Rows, node count and boundary flags accumulate in the reader. Exceeding a
 * limit or meeting a malformed data-orvel attribute throws FormatError.
 */
#include "domain/document/clipboard/clipboard_html_reader_detail.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "domain/document/clipboard/document_style_css.h"
#include "domain/document/clipboard/editor_clipboard_fragment.h"
#include "domain/document/document_link.h"

#include <QRegularExpression>
#include <cmath>

namespace orvel::detail {
namespace {

FormatError nodeLimitError() { return FormatError(QStringLiteral("Pano düğüm sınırı aşıldı.")); }

// The comparison is exact and case-sensitive, and the lists passed below are lower case, so a name
// in another case would not match.
bool isOneOf(const QString &tag, std::initializer_list<const char16_t *> tags)
{
    for (const char16_t *candidate : tags)
        if (tag == QStringView(candidate))
            return true;
    return false;
}

bool isIgnoredTag(const QString &tag)
{
    return isOneOf(tag, {u"script", u"style", u"head", u"iframe", u"object", u"embed", u"img", u"image", u"svg",
                         u"canvas", u"video", u"audio", u"source", u"track", u"link", u"meta", u"template"});
}

// `li` is absent because visitList() passes it to visitBlock() itself, and lists have their own
// test in isListTag(). Tags in none of these sets, such as h4, are read as inline content.
bool isBlockTag(const QString &tag)
{
    return isOneOf(tag, {u"p", u"div", u"h1", u"h2", u"h3", u"pre", u"blockquote", u"table"});
}

// 0 stands for "no heading", which is also what h4 to h6 give.
int headingForTag(const QString &tag)
{
    if (tag == u"h1")
        return 1;
    if (tag == u"h2")
        return 2;
    return tag == u"h3" ? 3 : 0;
}

// styleDeclarations() drops what is not listed here, so a property that new code reads through
// HtmlElement::style() must be added or the lookup finds nothing.
bool isRetainedProperty(const QString &name)
{
    return isOneOf(name, {u"font-weight", u"color", u"background-color", u"font-size", u"text-align", u"line-height",
                          u"margin-top", u"margin-bottom", u"font-style", u"text-decoration", u"text-decoration-line",
                          u"white-space", u"display", u"visibility", u"opacity", u"content-visibility"});
}

// Maps lower-case property names to lower-case values; a later declaration of a property
// overwrites an earlier one. " Color : RED !important" is stored as color = "red": the marker is
// cut off and gives no priority.
std::map<QString, QString> styleDeclarations(const QString &value)
{
    std::map<QString, QString> declarations;
    if (value.isEmpty())
        return declarations;
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"));
    static const QRegularExpression important(QStringLiteral("\\s*!important\\s*$"));
    QString text = value;
    // Comments go before the split, since a ';' inside one would otherwise cut a declaration in
    // two.
    text.remove(comment);
    for (const QString &part : text.split(u';')) {
        const qsizetype colon = part.indexOf(u':');
        // Covers both a missing colon (-1) and an empty name (0).
        if (colon < 1)
            continue;
        const QString name = trimUnicode(part.left(colon)).toLower();
        QString declared = trimUnicode(part.mid(colon + 1)).toLower();
        // Runs after lower-casing, because the pattern only knows the lower-case spelling.
        declared.remove(important);
        if (name.isEmpty() || declared.isEmpty() || declared.contains(QStringLiteral("url(")))
            continue;
        if (isRetainedProperty(name))
            declarations[name] = declared;
    }
    return declarations;
}

// "true"/"1" or "false"/"0".
bool booleanAttribute(const QString &value)
{
    if (value == u"true" || value == u"1")
        return true;
    if (value == u"false" || value == u"0")
        return false;
    throw FormatError(QStringLiteral("Pano mantıksal metadata geçersiz."));
}

// Accepts plain decimal digits without sign or leading zeros: "0" and "12" pass, "07" and "-1"
// throw.
int depthAttribute(const QString &value)
{
    static const QRegularExpression digits(QStringLiteral("^(?:0|[1-9][0-9]*)$"));
    if (!digits.match(value).hasMatch())
        throw FormatError(QStringLiteral("Pano sayısal metadata geçersiz."));
    // The length test comes first because toInt() returns 0 on overflow, so a very long number
    // would otherwise pass as depth 0.
    if (value.size() > 6 || value.toInt() > EditorClipboardRow::kMaxDepth)
        throw FormatError(QStringLiteral("Pano sayısal metadata sınır dışında."));
    return value.toInt();
}

// The order of `names` is the precedence. An attribute that is present but empty still counts as
// found.
std::optional<QString> firstAttribute(const HtmlElement &element, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *name : names)
        if (std::optional<QString> value = element.attribute(QString::fromUtf16(name)))
            return value;
    return std::nullopt;
}

// The tag only adds marks; the style is applied afterwards and may take them away again. `<b
// style="font-weight:normal">` therefore ends up not bold, even inside bold text.
int applyStyleToMarks(int marks, const HtmlElement &element)
{
    constexpr int bold = static_cast<int>(DocumentTextMark::bold);
    constexpr int italic = static_cast<int>(DocumentTextMark::italic);
    constexpr int underline = static_cast<int>(DocumentTextMark::underline);
    constexpr int strike = static_cast<int>(DocumentTextMark::strikeThrough);
    const QString &tag = element.tag;
    if (tag == u"b" || tag == u"strong")
        marks |= bold;
    else if (tag == u"i" || tag == u"em")
        marks |= italic;
    else if (tag == u"u")
        marks |= underline;
    else if (tag == u"s" || tag == u"strike" || tag == u"del")
        marks |= strike;
    // Numbers from 100 to 500 clear bold and 600 to 900 set it. Anything else, such as 550 or an
    // unknown word, leaves the mark as it was.
    if (const std::optional<QString> weight = element.style(QStringLiteral("font-weight"))) {
        bool isNumber = false;
        const int number = weight->toInt(&isNumber);
        if (*weight == u"bold" || *weight == u"bolder" || (isNumber && number >= 600 && number <= 900))
            marks |= bold;
        else if (*weight == u"normal" || *weight == u"lighter" || (isNumber && number >= 100 && number <= 500))
            marks &= ~bold;
    }
    if (const std::optional<QString> fontStyle = element.style(QStringLiteral("font-style"))) {
        if (*fontStyle == u"italic" || *fontStyle == u"oblique")
            marks |= italic;
        else if (*fontStyle == u"normal")
            marks &= ~italic;
    }
    // The longhand is consulted only when the shorthand is absent.
    std::optional<QString> decoration = element.style(QStringLiteral("text-decoration"));
    if (!decoration)
        decoration = element.style(QStringLiteral("text-decoration-line"));
    if (decoration) {
        static const QRegularExpression separators(QStringLiteral("[ ,]+"));
        // Words add to the inherited marks, so "underline" inside struck text gives both. "none"
        // clears both and ends the scan; colours and line styles among the words are ignored.
        for (const QString &word : decoration->split(separators, Qt::SkipEmptyParts)) {
            if (word == u"none" || word == u"normal") {
                marks &= ~(underline | strike);
                break;
            }
            if (word == u"underline")
                marks |= underline;
            else if (word == u"line-through")
                marks |= strike;
        }
    }
    return marks & 15;
}

// A field left untouched in `changes` keeps the inherited value, nullptr clears it and a value
// replaces it. A colour that cannot be parsed therefore leaves the inherited one in force.
DocumentInlineStyle applyInlineStyle(const DocumentInlineStyle &inherited, const HtmlElement &element)
{
    DocumentInlineStyleChanges changes;
    if (const std::optional<QString> color = element.style(QStringLiteral("color"));
        color && *color != u"inherit" && *color != u"unset") {
        if (*color == u"initial")
            changes.color = nullptr;
        else if (const std::optional<qint64> parsed = parseDocumentCssColor(*color))
            changes.color = *parsed;
    }
    // "unset" clears the highlight here but keeps the text colour above, because in CSS `color` is
    // inherited and `background-color` is not.
    if (const std::optional<QString> highlight = element.style(QStringLiteral("background-color"));
        highlight && *highlight != u"inherit") {
        if (*highlight == u"initial" || *highlight == u"unset")
            changes.highlight = nullptr;
        else if (const std::optional<qint64> parsed = parseDocumentCssColor(*highlight))
            changes.highlight = *parsed;
    }
    if (const std::optional<QString> size = element.style(QStringLiteral("font-size"))) {
        if (const std::optional<double> length = parseDocumentCssLength(*size, 200, 4))
            changes.fontSize = *length;
        else if (*size == u"initial")
            changes.fontSize = nullptr;
    }
    // A link without an accepted href clears the link of an enclosing element. Other tags leave
    // the field alone, so bold text within a link stays linked.
    if (element.tag == u"a") {
        const std::optional<QString> href = element.attribute(QStringLiteral("href"));
        if (href && isSafeDocumentLink(*href))
            changes.link = *href;
        else
            changes.link = nullptr;
    }
    return inherited.copyWith(changes);
}

// Gives the line height as a multiple of the font size: "1.5" and "150%" both give 1.5, and a
// parsed length of 21 over the fallback size 14 gives 1.5 too. The range is left to the caller.
std::optional<double> lineHeightOf(const QString &value, const DocumentInlineStyle &inlineStyle)
{
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber)
        return number;
    if (value.endsWith(u'%')) {
        const double percent = value.chopped(1).toDouble(&isNumber);
        return isNumber ? std::optional<double>(percent / 100) : std::nullopt;
    }
    if (value.endsWith(QStringLiteral("px")) || value.endsWith(QStringLiteral("pt"))) {
        if (const std::optional<double> length = parseDocumentCssLength(value, 800, 0))
            return *length / inlineStyle.fontSize().value_or(14);
    }
    return std::nullopt;
}

// `inlineStyle` must be the element's own resolved style, not its parent's, because a line height
// in px or pt is divided by its font size.
DocumentBlockStyle applyBlockStyle(const DocumentBlockStyle &inherited, const HtmlElement &element,
                                   const DocumentInlineStyle &inlineStyle)
{
    // Quoting holds for everything below a blockquote. Spacing restarts at 0 for each block, as
    // CSS margins are not inherited; otherwise an outer margin would repeat on every nested block.
    DocumentBlockStyleChanges changes{.quote = inherited.quote() || element.tag == u"blockquote",
                                      .spaceBefore = 0.0,
                                      .spaceAfter = 0.0};
    if (const std::optional<QString> align = element.style(QStringLiteral("text-align"))) {
        if (*align == u"left" || *align == u"start" || *align == u"initial")
            changes.alignment = DocumentAlignment::start;
        else if (*align == u"center")
            changes.alignment = DocumentAlignment::center;
        else if (*align == u"right" || *align == u"end")
            changes.alignment = DocumentAlignment::end;
        else if (*align == u"justify")
            changes.alignment = DocumentAlignment::justify;
    }
    if (const std::optional<QString> lineHeight = element.style(QStringLiteral("line-height"))) {
        if (*lineHeight == u"normal" || *lineHeight == u"initial") {
            changes.lineHeight = nullptr;
        } else if (const std::optional<double> value = lineHeightOf(*lineHeight, inlineStyle);
                   value && std::isfinite(*value) && *value >= 0.5 && *value <= 4) {
            changes.lineHeight = *value;
        }
    }
    if (const std::optional<QString> top = element.style(QStringLiteral("margin-top")))
        if (const std::optional<double> length = parseDocumentCssLength(*top, 240, 0))
            changes.spaceBefore = *length;
    if (const std::optional<QString> bottom = element.style(QStringLiteral("margin-bottom")))
        if (const std::optional<double> length = parseDocumentCssLength(*bottom, 240, 0))
            changes.spaceAfter = *length;
    return inherited.copyWith(changes);
}

// The runs overlapping [start, end) of sorted runs, clipped and moved to start at 0; `first`
// is the first run that may overlap and moves on as the lines are taken in order.
template <class Run>
QList<Run> runsOfLine(const QList<Run> &runs, qsizetype &first, int start, int end)
{
    // Only runs that end at or before this line are passed for good, so a run spanning several
    // lines is found again. Run [2, 9) over lines [0, 5) and [6, 10) gives [2, 5) and then [0, 3).
    while (first < runs.size() && runs[first].end <= start)
        ++first;
    QList<Run> result;
    for (qsizetype i = first; i < runs.size() && runs[i].start < end; ++i) {
        Run run = runs[i];
        run.start = std::max(run.start, start) - start;
        run.end = std::min(run.end, end) - start;
        // An empty line in the middle of a run clips it to [0, 0), which is dropped here.
        if (run.start < run.end)
            result.push_back(run);
    }
    return result;
}

// Runs inside [start, end) of the buffer, moved to start at 0.
template <class Run>
QList<Run> clipRuns(const QList<Run> &runs, int start, int end)
{
    qsizetype first = 0;
    return runsOfLine(runs, first, start, end);
}

} // namespace

FormatError unsupportedTable() { return FormatError(QStringLiteral("Pano tablo yapısı desteklenmiyor.")); }

bool isListTag(const QString &tag) { return tag == u"ul" || tag == u"ol"; }

// The element's own white-space value wins over both the tag and the inherited state, so a `pre`
// styled "normal" collapses. "pre-line" counts as collapsing, which turns its newlines into
// spaces. Unknown values fall through to the last line.
bool preservesWhitespace(const HtmlElement &element, bool inherited)
{
    const std::optional<QString> whiteSpace = element.style(QStringLiteral("white-space"));
    if (whiteSpace && (*whiteSpace == u"pre" || *whiteSpace == u"pre-wrap" || *whiteSpace == u"break-spaces"))
        return true;
    if (whiteSpace && (*whiteSpace == u"normal" || *whiteSpace == u"nowrap" || *whiteSpace == u"pre-line"))
        return false;
    return inherited || element.tag == u"pre";
}

HtmlElement::HtmlElement(const HtmlNode &htmlNode) : node(htmlNode), tag(htmlNode.localName())
{
    std::optional<QString> style;
    for (const auto &[name, value] : htmlNode.attributes()) {
        attributes.insert(name, value);
        if (!style && name == u"style")
            style = value;
    }
    if (style)
        declarations = styleDeclarations(*style);
}

std::optional<QString> HtmlElement::attribute(const QString &name) const
{
    const auto found = attributes.constFind(name);
    return found == attributes.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<QString> HtmlElement::style(const QString &property) const
{
    const auto found = declarations.find(property);
    return found == declarations.end() ? std::nullopt : std::optional<QString>(found->second);
}

// Without `preserve`, each stretch of the five listed whitespace characters becomes one space,
// also across calls: "a " followed by " b" gives "a b". Other spaces, such as the no-break space,
// are kept as text.
void RowBuilder::addText(const QString &text, int marks, bool preserve, const DocumentInlineStyle &style)
{
    if (text.isEmpty())
        return;
    QString added;
    if (preserve) {
        added = text;
        // CRLF is replaced before a lone CR, or one line ending would become two newlines.
        added.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    } else {
        added.reserve(text.size());
        for (const QChar unit : text) {
            const bool space = unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n' || unit == u'\f';
            if (!space)
                added += unit;
            else if (!added.endsWith(u' '))
                added += u' ';
        }
        // The previous piece already ended in a collapsed space, so this one's leading space would
        // double it.
        if (_pendingSpace && added.startsWith(u' '))
            added.remove(0, 1);
        // Returning here leaves _pendingSpace set, so whitespace pieces in a row still add up to
        // one space.
        if (added.isEmpty())
            return;
    }
    const int start = static_cast<int>(_buffer.size());
    _buffer += added;
    const int end = static_cast<int>(_buffer.size());
    _endsWithNewline = added.endsWith(u'\n');
    // finish() trims only spaces inside these ranges, which is how it tells collapsed spaces from
    // preserved ones.
    if (!preserve)
        _collapsibleRanges.push_back({start, end});
    appendRun(start, end, marks);
    // Adjacent pieces of equal style extend one run, and text with an empty style gets none. Runs
    // thus stay sorted and free of overlaps, which runsOfLine() depends on.
    if (!style.isEmpty()) {
        if (!_styleRuns.isEmpty() && _styleRuns.last().end == start && _styleRuns.last().style == style)
            _styleRuns.last().end = end;
        else
            _styleRuns.push_back({start, end, style});
    }
    // Preserved text never leaves a space pending, so a collapsed space after it is kept.
    _pendingSpace = !preserve && added.endsWith(u' ');
}

// Unmarked text gets no run, and touching runs with equal marks are merged.
void RowBuilder::appendRun(int start, int end, int marks)
{
    if (start >= end || marks == 0)
        return;
    if (!_runs.isEmpty() && _runs.last().end == start && _runs.last().marks == marks)
        _runs.last().end = end;
    else
        _runs.push_back({start, end, marks});
}

// hasMeaningfulText() does not count a lone newline. _hasBreak is kept apart so that read() and
// visitBlock() can still emit rows for it.
void RowBuilder::addBreak()
{
    _hasBreak = true;
    _buffer += u'\n';
    _pendingSpace = false;
    _endsWithNewline = true;
}

// Trims from both ends, stopping at the first character that is not a collapsed space. Collapsed "
// a" followed by a preserved " " makes the buffer " a " with the range [0, 2): the first space
// goes, the last lies outside the range and stays, giving "a ".
FinishedRow RowBuilder::finish() const
{
    // Collapsed ranges are added in buffer order, so both ends walk them once.
    int start = 0;
    qsizetype range = 0;
    while (start < _buffer.size() && _buffer[start] == u' ') {
        while (range < _collapsibleRanges.size() && _collapsibleRanges[range].second <= start)
            ++range;
        // This space lies in no collapsed range, so it was preserved and trimming ends.
        if (range == _collapsibleRanges.size() || _collapsibleRanges[range].first > start)
            break;
        ++start;
    }
    int end = static_cast<int>(_buffer.size());
    range = _collapsibleRanges.size() - 1;
    while (end > start && _buffer[end - 1] == u' ') {
        while (range >= 0 && _collapsibleRanges[range].first > end - 1)
            --range;
        if (range < 0 || _collapsibleRanges[range].second <= end - 1)
            break;
        --end;
    }
    // Runs are clipped to the kept range and shifted with it, so their offsets match the returned
    // text.
    return {_buffer.mid(start, end - start), clipRuns(_runs, start, end), clipRuns(_styleRuns, start, end)};
}

void RowBuilder::clear() { *this = RowBuilder(); }

// Judged on the trimmed text, so collapsed whitespace alone counts as nothing, and so does a
// single newline. Two newlines do count.
bool RowBuilder::hasMeaningfulText() const
{
    const QString text = finish().text;
    return !text.isEmpty() && text != u"\n";
}

// Inline content at the root shares one builder until a block or list arrives. It has to be
// flushed before that element is visited, or its row would land after the element's rows.
void ClipboardReader::read(const HtmlFragment &fragment)
{
    RowBuilder builder;
    const auto flushRoot = [&] {
        // Passing rootInline keeps _sawBlock unset, so a fragment of loose text can be told from
        // one with blocks.
        if (builder.hasMeaningfulText() || builder.hasBreak()) {
            emitRows(builder, BlockMetadata(), QStringLiteral("p"), true);
            builder.clear();
        }
    };
    forEachChild(
        fragment.root(), 0, [&](const QString &text) { builder.addText(text, 0, false); },
        [&](const HtmlElement &element) {
            if (isListTag(element.tag) || isBlockTag(element.tag)) {
                flushRoot();
                if (isListTag(element.tag))
                    visitList(element, 0, 1, BlockMetadata());
                else
                    visitBlock(element, 1, BlockMetadata(), false);
            } else {
                visitInline(element, 0, false, builder, 1, BlockMetadata());
            }
        });
    flushRoot();
}

// Exactly kMaxNodes children pass; the next one throws. Ignored elements and comments count as
// well, since this runs before the child's kind is looked at.
void ClipboardReader::countChild(int parentLevel)
{
    if (++_nodeCount > kMaxNodes)
        throw nodeLimitError();
    checkLevel(parentLevel);
}

// Each visit method calls this with its own level before descending, which bounds the recursion:
// 256 passes, 257 throws.
void ClipboardReader::checkLevel(int level)
{
    if (level > kMaxLevel)
        throw FormatError(QStringLiteral("Pano HTML derinlik sınırı aşıldı."));
}

// Skipping an element drops its whole subtree, including descendants styled as visible.
bool ClipboardReader::isSkipped(const HtmlElement &element)
{
    if (isIgnoredTag(element.tag) || element.attributes.contains(QStringLiteral("hidden")))
        return true;
    if (const std::optional<QString> ariaHidden = element.attribute(QStringLiteral("aria-hidden"));
        ariaHidden && ariaHidden->toLower() == u"true")
        return true;
    const std::optional<QString> display = element.style(QStringLiteral("display"));
    const std::optional<QString> visibility = element.style(QStringLiteral("visibility"));
    const std::optional<QString> opacity = element.style(QStringLiteral("opacity"));
    const std::optional<QString> contentVisibility = element.style(QStringLiteral("content-visibility"));
    // A property that was not declared is an empty optional and compares unequal to all these
    // values.
    return display == u"none" || visibility == u"hidden" || visibility == u"collapse" || opacity == u"0"
        || contentVisibility == u"hidden";
}

// Combines the element's own attributes and style with what its parent hands down. Block type and
// completion start afresh on each element; depth, styles and marks carry on. Inside a list the
// block type and list attributes are ignored, so an unknown value there does not throw.
BlockMetadata ClipboardReader::metadata(const HtmlElement &element, const BlockMetadata &inherited, bool block,
                                        std::optional<int> inheritedMarks) const
{
    const bool inList = inherited.blockStyle.list() != DocumentListStyle::none;
    BlockMetadata result;
    const std::optional<QString> blockType =
        firstAttribute(element, {u"data-orvel-block", u"data-orvel-block-type", u"data-orvel-type"});
    if (!inList && blockType) {
        if (*blockType == u"todo")
            result.blockType = CreatorIdeaBlockType::todo;
        else if (*blockType != u"paragraph")
            throw FormatError(QStringLiteral("Pano blok türü geçersiz."));
    }
    const std::optional<QString> depth = element.attribute(QStringLiteral("data-orvel-depth"));
    result.depth = depth ? depthAttribute(*depth) : inherited.depth;
    const std::optional<QString> completed = element.attribute(QStringLiteral("data-orvel-completed"));
    result.isCompleted = completed && booleanAttribute(*completed);
    if (!inList && result.isCompleted && result.blockType == CreatorIdeaBlockType::paragraph)
        throw FormatError(QStringLiteral("Pano paragraf tamamlanmış olamaz."));
    // Must precede the block style, which needs the resolved font size for line heights given as
    // lengths.
    result.inlineStyle = applyInlineStyle(inherited.inlineStyle, element);
    result.blockStyle = block ? applyBlockStyle(inherited.blockStyle, element, result.inlineStyle) : inherited.blockStyle;
    if (const std::optional<QString> list = element.attribute(QStringLiteral("data-orvel-list")); list && !inList) {
        const std::optional<DocumentListStyle> style = fromCode<DocumentListStyle>(*list);
        if (!style)
            throw FormatError(QStringLiteral("Pano liste biçimi geçersiz."));
        result.blockStyle = result.blockStyle.copyWith({.list = *style});
    }
    if (result.blockType != CreatorIdeaBlockType::todo)
        result.isCompleted = false;
    // A block takes the level of its own tag, so a `p` inside an `h1` is no heading. Inline
    // elements pass on the level of the block around them.
    result.headingLevel = block ? headingForTag(element.tag) : inherited.headingLevel;
    // visitInline() hands in its running marks, which take the place of those in `inherited`.
    result.marks = applyStyleToMarks(inheritedMarks.value_or(inherited.marks), element);
    return result;
}

// Each boundary may be stated once per reader; a second statement throws even when it agrees with
// the first. An unset optional means that none was stated, which differs from false.
void ClipboardReader::readBoundaries(const HtmlElement &element)
{
    if (const std::optional<QString> start =
            firstAttribute(element, {u"data-orvel-starts-at-line-start", u"data-orvel-starts-line-start"})) {
        if (_startsAtLineStart)
            throw FormatError(QStringLiteral("Pano başlangıç sınırı yinelenmiş."));
        _startsAtLineStart = booleanAttribute(*start);
    }
    if (const std::optional<QString> end =
            firstAttribute(element, {u"data-orvel-ends-at-line-end", u"data-orvel-ends-line-end"})) {
        if (_endsAtLineEnd)
            throw FormatError(QStringLiteral("Pano bitiş sınırı yinelenmiş."));
        _endsAtLineEnd = booleanAttribute(*end);
    }
}

// A builder without meaningful text is left uncleared, so a lone break collected before a nested
// block still shows in hasBreak() afterwards.
void ClipboardReader::flush(RowBuilder &builder, const BlockMetadata &metadata, const QString &tag)
{
    if (!builder.hasMeaningfulText())
        return;
    emitRows(builder, metadata, tag);
    builder.clear();
}

// Emits one row more than there are newlines, so there is at least one: "a\n" gives "a" and an
// empty row, and empty text gives one empty row. All rows share the block's metadata.
void ClipboardReader::emitRows(const RowBuilder &builder, const BlockMetadata &metadata, const QString &tag,
                           bool rootInline)
{
    const FinishedRow finished = builder.finish();
    if (!rootInline)
        _sawBlock = true;
    const int heading = metadata.headingLevel != 0 ? metadata.headingLevel : headingForTag(tag);
    // Both cursors live outside the loop, so the lines together pass over each run list about once
    // instead of searching from its start.
    qsizetype firstRun = 0;
    qsizetype firstStyleRun = 0;
    int lineStart = 0;
    while (true) {
        const qsizetype newline = finished.text.indexOf(u'\n', lineStart);
        const int lineEnd = newline < 0 ? static_cast<int>(finished.text.size()) : static_cast<int>(newline);
        const DocumentTextStyle style(metadata.blockStyle,
                                      runsOfLine(finished.styleRuns, firstStyleRun, lineStart, lineEnd));
        const DocumentTextFormat format(heading, runsOfLine(finished.runs, firstRun, lineStart, lineEnd), style);
        appendRow(EditorClipboardRow(format, finished.text.mid(lineStart, lineEnd - lineStart),
                                     {.blockType = metadata.blockType,
                                      .depth = metadata.depth,
                                      .isCompleted = metadata.isCompleted}));
        if (newline < 0)
            break;
        lineStart = lineEnd + 1;
    }
}

// The node limit does not bound the rows, since a single preserved text node can hold any number
// of lines; hence a limit of its own.
void ClipboardReader::appendRow(EditorClipboardRow row)
{
    _rows.push_back(std::move(row));
    if (_rows.size() > EditorClipboardFragment::kMaxRows)
        throw nodeLimitError();
}

// Adds the element's text to the caller's builder, so a row can run through many inline elements.
// Marks and whitespace handling travel as arguments, while styles, depth and heading level come
// through `inherited`.
void ClipboardReader::visitInline(const HtmlElement &element, int marks, bool preserve, RowBuilder &builder,
                                  int level, const BlockMetadata &inherited)
{
    checkLevel(level);
    if (isSkipped(element))
        return;
    readBoundaries(element);
    const BlockMetadata meta = metadata(element, inherited, false, marks);
    const bool keep = preservesWhitespace(element, preserve);
    // Serves a br passed directly by read() or visitBlock(). One inside an inline element is
    // caught in the child callback below.
    if (element.tag == u"br") {
        builder.addBreak();
        return;
    }
    // A table row met outside a table starts a new line, unless nothing meaningful stands before
    // it.
    const bool row = element.tag == u"tr";
    if (row && builder.hasMeaningfulText())
        builder.addBreak();
    bool firstCell = true;
    forEachChild(
        element.node, level,
        [&](const QString &text) { builder.addText(text, meta.marks, keep, meta.inlineStyle); },
        [&](const HtmlElement &child) {
            if (visitNested(child, builder, meta, QStringLiteral("p"), keep, level))
                return;
            if (child.tag == u"br") {
                builder.addBreak();
                return;
            }
            // The cells of a row outside a table read as one line.
            if (row && (child.tag == u"td" || child.tag == u"th")) {
                // Added as preserved text, so the separator is neither merged with a neighbouring
                // space nor trimmed when the next cell is empty.
                if (!firstCell)
                    builder.addText(QStringLiteral(" "), 0, true);
                firstCell = false;
            }
            visitInline(child, meta.marks, keep, builder, level + 1, meta);
        });
}

// `level` is that of the parent, so the child is visited one deeper.
bool ClipboardReader::visitNested(const HtmlElement &child, RowBuilder &builder, const BlockMetadata &meta,
                                  const QString &tag, bool preserve, int level)
{
    if (!isListTag(child.tag) && !isBlockTag(child.tag))
        return false;
    // The text before the child is emitted first to keep document order. Text after it goes on in
    // the same builder and becomes a later row.
    flush(builder, meta, tag);
    // The outermost list starts at depth 0 whatever depth the block around it has; a list inside a
    // list item goes one deeper than that item.
    if (isListTag(child.tag))
        visitList(child, meta.blockStyle.list() == DocumentListStyle::none ? 0 : meta.depth + 1, level + 1, meta);
    else
        visitBlock(child, level + 1, meta, preserve);
    return true;
}

// Reads one block, or a list item from visitList(), into a builder of its own. Text around nested
// blocks becomes separate rows with this block's metadata.
void ClipboardReader::visitBlock(const HtmlElement &element, int level, const BlockMetadata &inherited,
                                 bool inheritedPreserve)
{
    checkLevel(level);
    if (isSkipped(element))
        return;
    if (isListTag(element.tag)) {
        visitList(element, 0, level, inherited);
        return;
    }
    if (element.tag == u"table") {
        visitTable(element, level, inherited);
        return;
    }
    _sawBlock = true;
    readBoundaries(element);
    const BlockMetadata meta = metadata(element, inherited, true);
    const bool keep = preservesWhitespace(element, inheritedPreserve);
    RowBuilder builder;
    // Nested blocks may also be emitted from within an inline child, where `nested` is not set;
    // the row count reveals those.
    const qsizetype rowsBefore = _rows.size();
    bool nested = false;
    forEachChild(
        element.node, level,
        [&](const QString &text) { builder.addText(text, meta.marks, keep, meta.inlineStyle); },
        [&](const HtmlElement &child) {
            if (visitNested(child, builder, meta, element.tag, keep, level))
                nested = true;
            else
                visitInline(child, meta.marks, keep, builder, level + 1, meta);
        });
    // Without this, `<div><p>a</p></div>` would end with an extra empty row for the div. A block
    // that had nothing nested, such as `<p></p>`, still emits its empty row and so keeps a blank
    // line.
    if ((nested || _rows.size() != rowsBefore) && !builder.hasMeaningfulText() && !builder.hasBreak())
        return;
    emitRows(builder, meta, element.tag);
}

// Reads the `li` children only; text and other elements placed directly in the list are passed
// over.
void ClipboardReader::visitList(const HtmlElement &element, int depth, int level, const BlockMetadata &inherited)
{
    checkLevel(level);
    if (isSkipped(element))
        return;
    readBoundaries(element);
    const BlockMetadata meta = metadata(element, inherited, true);
    // Built afresh instead of copied from `meta`, so a heading level around the list does not
    // reach its items. The depth comes from the caller, though an item's own data-orvel-depth can
    // still override it.
    BlockMetadata item;
    item.depth = depth;
    item.marks = meta.marks;
    item.inlineStyle = meta.inlineStyle;
    // The tag decides the list style, replacing whatever the metadata carried.
    item.blockStyle = meta.blockStyle.copyWith(
        {.list = element.tag == u"ol" ? DocumentListStyle::numbered : DocumentListStyle::bullet});
    // Whitespace handling restarts here: a list inside a `pre` collapses spaces unless its own
    // style says otherwise.
    const bool keep = preservesWhitespace(element, false);
    forEachChild(
        element.node, level, [](const QString &) {},
        [&](const HtmlElement &child) {
            if (child.tag == u"li")
                visitBlock(child, level + 1, item, keep);
        });
}

} // namespace orvel::detail
