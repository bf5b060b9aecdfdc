#pragma once

#include <QLatin1StringView>
#include <QStringView>
#include <QUtf8StringView>
#include <optional>

// Reading the fixed ASCII forms the store writes (instants, day keys) straight from a UTF-16,
// Latin-1 or UTF-8 view. A byte of a longer UTF-8 sequence matches no ASCII character, as the
// character it belongs to would not, so a form reads alike in every encoding.
namespace orvel::ascii {

inline char16_t unitAt(QStringView text, qsizetype at) { return text[at].unicode(); }
inline char16_t unitAt(QLatin1StringView text, qsizetype at) { return text[at].unicode(); }
inline char16_t unitAt(QUtf8StringView text, qsizetype at) { return char16_t(uchar(text[at])); }

// The number the ASCII digits text[from, from + count) spell; nothing when one is not a digit.
template <class View>
std::optional<qint64> digitsAt(View text, qsizetype from, qsizetype count)
{
    qint64 value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t unit = unitAt(text, i);
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        value = value * 10 + (unit - u'0');
    }
    return value;
}

} // namespace orvel::ascii
