/*
 * Trims, collapses, repairs, folds and escapes UTF-16 text, and converts between it and UTF-8.
 * Both trims go through one template and differ only in the predicate they hand it. The functions
 * that deal with surrogates share one rule: a high unit directly followed by a low one is a pair,
 * and any other surrogate is lone. That is why the counted length, the repaired text and the
 * repaired bytes agree when U+FFFD is the chosen replacement. Nothing is kept between calls.
 */
#include "core/utils/text.h"

#include <QStringDecoder>
#include <cmath>
#include <type_traits>

namespace orvel {

bool isEcmaWhitespace(char16_t unit)
{
    switch (unit) {
    case 0x0009: case 0x000a: case 0x000b: case 0x000c: case 0x000d: case 0x0020:
    case 0x00a0: case 0x1680: case 0x2028: case 0x2029: case 0x202f: case 0x205f:
    case 0x3000: case 0xfeff:
        return true;
    default:
        // U+200B, the zero-width space, lies just past this run and so is not trimmed.
        return unit >= 0x2000 && unit <= 0x200a;
    }
}

namespace {

// Text made only of white space moves `begin` up to `end`, which yields an empty string. For "  a
// " the bounds become 2 and 3. Going unit by unit cannot split a pair, since neither predicate
// accepts a surrogate.
template <class IsSpace>
QString trimWith(const QString &text, IsSpace isSpace)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isSpace(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString trimEcma(const QString &text)
{
    return trimWith(text, isEcmaWhitespace);
}

QString trimUnicode(const QString &text)
{
    return trimWith(text, isUnicodeWhiteSpace);
}

QString collapseWhitespace(const QString &text)
{
    // With the ends gone, every run met below lies between two kept characters, so no blank can
    // lead or trail: " a \t b " gives "a b".
    const QString trimmed = trimEcma(text);
    QString result;
    result.reserve(trimmed.size());
    bool inRun = false;
    for (const QChar c : trimmed) {
        if (isEcmaWhitespace(c.unicode())) {
            if (!inRun)
                result += QLatin1Char(' ');
            inRun = true;
        } else {
            result += c;
            inRun = false;
        }
    }
    return result;
}

QString replaceLoneSurrogates(const QString &text)
{
    if (QStringView(text).isValidUtf16())
        return text;
    QString repaired = text;
    for (qsizetype i = 0; i < repaired.size(); ++i) {
        const QChar unit = repaired.at(i);
        // The low half is stepped over with its partner; visited by itself it would look lone and
        // be replaced.
        if (unit.isHighSurrogate() && i + 1 < repaired.size() && repaired.at(i + 1).isLowSurrogate())
            ++i;
        else if (unit.isSurrogate())
            repaired[i] = QChar::ReplacementCharacter;
    }
    return repaired;
}

qsizetype utf8Length(QStringView text, LoneSurrogateInUtf8 loneSurrogate)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // The enum's values are the byte counts themselves: 1 for '?', 3 for U+FFFD.
            bytes += static_cast<qsizetype>(loneSurrogate);
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

void writeRepairedUtf8(QStringView text, QByteArray &out)
{
    // Three bytes a unit at most: a pair of units takes four.
    out.resize(text.size() * 3);
    auto *byte = reinterpret_cast<unsigned char *>(out.data());
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    while (unit < end) {
        const char32_t c = *unit++;
        if (c < 0x80) {
            *byte++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *byte++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *byte++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            char32_t code = c;
            if (QChar::isHighSurrogate(c) && unit < end && QChar::isLowSurrogate(*unit))
                code = QChar::surrogateToUcs4(char16_t(c), *unit++);
            else if (QChar::isSurrogate(c))
                code = QChar::ReplacementCharacter;
            // Only the lead bytes differ here; the last two continuation bytes are common to both
            // lengths. U+1F600 becomes F0 9F 98 80.
            if (code >= 0x10000) {
                *byte++ = static_cast<unsigned char>(0xF0 | (code >> 18));
                *byte++ = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
            } else {
                *byte++ = static_cast<unsigned char>(0xE0 | (code >> 12));
            }
            *byte++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
            *byte++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
        }
    }
    // Cuts the worst-case size back to what was written: "aé" reserves 6 bytes and keeps 3.
    out.resize(reinterpret_cast<char *>(byte) - out.data());
}

QString textFromUtf8(QByteArrayView utf8)
{
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(utf8);
}

QString textOf(QAnyStringView text)
{
    return text.visit([](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
            return textFromUtf8(QByteArrayView(view.data(), view.size()));
        else
            return view.toString();
    });
}

QString foldTurkish(const QString &text)
{
    QString replaced = text;
    replaced.replace(QChar(0x0130), QChar(u'i'));
    replaced.replace(QChar(u'I'), QChar(0x0131));
    return replaced.toLower();
}

QString escapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped too, so one already in the text stays literal: `50%_a` becomes
        // `50\%\_a`.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

qint64 roundHalfAwayFromZero(double value)
{
    // 2.5 gives 3 and -2.5 gives -3. The value must be finite and fit in 64 bits, otherwise the
    // result is unspecified.
    return static_cast<qint64>(std::llround(value));
}

} // namespace orvel
