/*
 * Translates text and paragraph styles into CSS declarations, and reads CSS colours and lengths
 * back into numbers. Colours are held as 0xAARRGGBB in a qint64, where an opaque colour stays
 * positive, while CSS puts alpha last, so the colour helpers convert between the two orders. The
 * style writers validate first and throw, whereas the parsers return nothing for text they do not
 * accept. Escaping is a separate step that a caller applies before declarations go into an
 * attribute.
 */
#include "domain/document/clipboard/document_style_css.h"

#include "core/utils/json.h"
#include "core/utils/text.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace orvel {
namespace {

QString colorCss(qint64 argb)
{
    const int alpha = static_cast<int>((argb >> 24) & 0xFF);
    const int red = static_cast<int>((argb >> 16) & 0xFF);
    const int green = static_cast<int>((argb >> 8) & 0xFF);
    const int blue = static_cast<int>(argb & 0xFF);
    // Opaque colours take the short form, padded to six digits: 0xFF0A0B0C gives "#0a0b0c". Others
    // need rgba(), so 0x80FF0000 gives 255, 0, 0 and an alpha of 128 / 255, about 0.502, which
    // colorChannel rounds back to 128.
    if (alpha == 255)
        return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(red).arg(green).arg(blue).arg(documentCssNumber(alpha / 255.0));
}

struct ColorKeyword {
    const char16_t *name;
    qint64 argb;
};

// The names are in lower case because parseDocumentCssColor lowers its input before it compares.
constexpr ColorKeyword kColorKeywords[] = {
    {u"black", 0xFF000000}, {u"silver", 0xFFC0C0C0}, {u"gray", 0xFF808080},   {u"white", 0xFFFFFFFF},
    {u"maroon", 0xFF800000}, {u"red", 0xFFFF0000},    {u"purple", 0xFF800080}, {u"fuchsia", 0xFFFF00FF},
    {u"green", 0xFF008000}, {u"lime", 0xFF00FF00},    {u"olive", 0xFF808000},  {u"yellow", 0xFFFFFF00},
    {u"navy", 0xFF000080},  {u"blue", 0xFF0000FF},    {u"teal", 0xFF008080},   {u"aqua", 0xFF00FFFF},
    {u"orange", 0xFFFFA500}, {u"transparent", 0},
};

// A decimal number with an optional sign, fraction and exponent, and nothing else.
std::optional<double> decimalNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

std::optional<qint64> colorChannel(QString piece, bool alpha)
{
    const bool percentage = piece.endsWith(u'%');
    if (percentage)
        piece.chop(1);
    const std::optional<double> number = decimalNumber(piece);
    if (!number)
        return std::nullopt;
    // The value that stands for a full channel: 100 for a percentage, 1 for a plain alpha, 255 for
    // a plain colour. Both "50%" and an alpha of "0.5" come to 127.5 and round to 128.
    const double scale = percentage ? 100 : (alpha ? 1 : 255);
    // Values out of range are refused, not clamped, so "256" or "101%" makes the whole colour
    // unreadable.
    if (!std::isfinite(*number) || *number < 0 || *number > scale)
        return std::nullopt;
    return roundHalfAwayFromZero(*number * 255 / scale);
}

// Expects three to eight hexadecimal digits, which the caller's pattern has checked, so the
// conversion can neither fail nor overflow.
std::optional<qint64> hexColor(const QString &digits)
{
    QString expanded = digits;
    if (digits.size() == 3 || digits.size() == 4) {
        expanded.clear();
        // Short forms double each digit: "f80" becomes "ff8800" and gives 0xFFFF8800.
        for (const QChar digit : digits)
            expanded += QString(2, digit);
    }
    const qint64 value = expanded.toLongLong(nullptr, 16);
    if (expanded.size() == 6)
        return 0xFF000000LL | value;
    // Eight digits come as RRGGBBAA, so the last byte moves to the top: "ff880088" gives
    // 0x88FF8800.
    if (expanded.size() == 8)
        return ((value & 0xFF) << 24) | (value >> 8);
    // Five and seven digits pass the caller's pattern and end here.
    return std::nullopt;
}

std::optional<qint64> functionalColor(const QString &arguments)
{
    QString text = arguments;
    // Makes the slash before alpha one more separator, so "255 0 0 / 50%" and "255,0,0,50%" both
    // give 0x80FF0000.
    text.replace(u'/', u',');
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList pieces = text.split(separators, Qt::SkipEmptyParts);
    if (pieces.size() != 3 && pieces.size() != 4)
        return std::nullopt;
    const std::optional<qint64> red = colorChannel(pieces[0], false);
    const std::optional<qint64> green = colorChannel(pieces[1], false);
    const std::optional<qint64> blue = colorChannel(pieces[2], false);
    // A missing alpha means opaque. The function name is not looked at, so rgb() may have four
    // values and rgba() three.
    const std::optional<qint64> alpha = pieces.size() == 4 ? colorChannel(pieces[3], true) : 255;
    if (!red || !green || !blue || !alpha)
        return std::nullopt;
    return (*alpha << 24) | (*red << 16) | (*green << 8) | *blue;
}

// Characters the HTML parser reads as U+FFFD when they are written as they are, and keeps
// when they come as a numeric character reference: the control characters other than the
// white space of HTML, DEL, and the noncharacters.
bool needsNumericReference(char32_t c)
{
    // NUL is left out because a numeric reference to it is read as U+FFFD as well.
    const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\f' && c != u'\r' && c != 0;
    // The mask finds the last two code points of every plane, such as U+FFFE and U+1FFFF.
    const bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return control || c == 0x7F || noncharacter;
}

} // namespace

QString documentCssNumber(double value)
{
    return QString::fromStdString(formatJsonReal(value));
}

QString documentInlineStyleCss(const DocumentInlineStyle &style)
{
    // Checked before anything is written, so a bad style throws instead of yielding partial CSS.
    // The link is not CSS and is left to wrapDocumentInlineHtml.
    style.validate();
    QStringList declarations;
    if (style.color())
        declarations << QStringLiteral("color:") + colorCss(*style.color());
    if (style.highlight())
        declarations << QStringLiteral("background-color:") + colorCss(*style.highlight());
    if (style.fontSize())
        declarations << QStringLiteral("font-size:") + documentCssNumber(*style.fontSize()) + QStringLiteral("px");
    return declarations.join(u';');
}

// Writes only what differs from the defaults. List kind and quote have no declaration here, so a
// style that is not empty can still give an empty string, and callers must express those two as
// elements.
QString documentBlockStyleCss(const DocumentBlockStyle &style)
{
    style.validate();
    QStringList declarations;
    switch (style.alignment()) {
    case DocumentAlignment::start: break;
    case DocumentAlignment::center: declarations << QStringLiteral("text-align:center"); break;
    case DocumentAlignment::end: declarations << QStringLiteral("text-align:right"); break;
    case DocumentAlignment::justify: declarations << QStringLiteral("text-align:justify"); break;
    }
    if (style.lineHeight())
        declarations << QStringLiteral("line-height:") + documentCssNumber(*style.lineHeight());
    if (style.spaceBefore() != 0)
        declarations << QStringLiteral("margin-top:") + documentCssNumber(style.spaceBefore()) + QStringLiteral("px");
    if (style.spaceAfter() != 0)
        declarations << QStringLiteral("margin-bottom:") + documentCssNumber(style.spaceAfter()) + QStringLiteral("px");
    return declarations.join(u';');
}

QString escapeDocumentHtmlAttribute(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // A surrogate pair is judged as one code point, otherwise a noncharacter above U+FFFF
        // would go unnoticed: U+1FFFE is written as the reference 131070. A lone surrogate is
        // copied as it is.
        const bool pair = unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(unit, text[i + 1]) : unit.unicode();
        switch (c) {
        case u'&': escaped += QStringLiteral("&amp;"); break;
        case u'<': escaped += QStringLiteral("&lt;"); break;
        case u'>': escaped += QStringLiteral("&gt;"); break;
        case u'"': escaped += QStringLiteral("&quot;"); break;
        case u'\'': escaped += QStringLiteral("&#39;"); break;
        default:
            if (needsNumericReference(c))
                escaped += QStringLiteral("&#") + QString::number(static_cast<uint>(c)) + u';';
            else
                escaped += pair ? text.mid(i, 2) : QString(unit);
        }
        // Skips the low half of a pair that has just been written.
        i += pair ? 1 : 0;
    }
    return escaped;
}

std::optional<qint64> parseDocumentCssColor(const QString &value)
{
    const QString text = trimUnicode(value).toLower();
    for (const ColorKeyword &keyword : kColorKeywords)
        if (text == QStringView(keyword.name))
            return keyword.argb;
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-f]{3,8}$"));
    if (hex.match(text).hasMatch())
        return hexColor(text.mid(1));
    // Parentheses inside the arguments do not match, so nested functions such as calc() are
    // refused.
    static const QRegularExpression functional(QStringLiteral("^rgba?\\(([^()]*)\\)$"));
    const QRegularExpressionMatch match = functional.match(text);
    if (match.hasMatch())
        return functionalColor(match.captured(1));
    return std::nullopt;
}

std::optional<double> parseDocumentCssLength(const QString &value, double maximum, double minimum)
{
    // There is no sign in the pattern, so negative lengths are refused whatever the minimum; so
    // are exponents, percentages and other units.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?|\\.[0-9]+)(px|pt)?$"));
    const QRegularExpressionMatch match = pattern.match(trimUnicode(value).toLower());
    if (!match.hasMatch())
        return std::nullopt;
    double length = match.captured(1).toDouble();
    // One point is 4/3 of a pixel. The bounds below apply to the converted value, so "12pt" is
    // compared as 16.
    if (match.captured(2) == u"pt")
        length *= 1.3333333333333333;
    if (!std::isfinite(length) || length < minimum || length > maximum)
        return std::nullopt;
    return length;
}

} // namespace orvel
