#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>

namespace orvel {

// One value of an enumeration, the text it is stored and sent by, and the label it is shown
// by (empty for an enumeration that is never shown).
template <class Enum>
struct EnumEntry {
    Enum value;
    QStringView code;
    QStringView label = {};
};

// The one table of an enumeration stored or shown as text, specialised beside the enumeration
// with one entry per value:
//
//     template <>
//     struct EnumTable<TaskStatus> {
//         static constexpr EnumEntry<TaskStatus> entries[] = {{TaskStatus::active, u"active"}, ...};
//     };
//
// A reader that falls back on a value for unknown text says so at its call:
// `fromCode<TaskStatus>(text).value_or(TaskStatus::active)`.
template <class Enum>
struct EnumTable;

// The entry of `value` in any table whose entries name their value `value`, such as a table of
// icons; a value the table lacks (one cast from a number) reads as the table's first entry.
template <class Entry, std::size_t N, class Enum>
constexpr const Entry &entryFor(const Entry (&table)[N], Enum value)
{
    for (const Entry &entry : table)
        if (entry.value == value)
            return entry;
    return table[0];
}

namespace detail {

// The tables hold literals, so a text is handed out without a copy.
inline QString enumText(QStringView text)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(text.utf16()), text.size());
}

} // namespace detail

template <class Enum>
QString toCode(Enum value)
{
    return detail::enumText(entryFor(EnumTable<Enum>::entries, value).code);
}

template <class Enum>
QString label(Enum value)
{
    return detail::enumText(entryFor(EnumTable<Enum>::entries, value).label);
}

// The value whose code equals `code` exactly (case and all); nothing for any other text.
template <class Enum>
std::optional<Enum> fromCode(QAnyStringView code)
{
    for (const EnumEntry<Enum> &entry : EnumTable<Enum>::entries)
        if (QAnyStringView::equal(entry.code, code))
            return entry.value;
    return std::nullopt;
}

template <class Enum>
std::optional<Enum> fromCode(QStringView code)
{
    return fromCode<Enum>(QAnyStringView(code));
}

template <class Enum>
std::optional<Enum> fromCode(const QString &code)
{
    return fromCode<Enum>(QAnyStringView(code));
}

// No text, as a NULL column or a missing field gives, is no value either.
template <class Enum>
std::optional<Enum> fromCode(const std::optional<QString> &code)
{
    return code ? fromCode<Enum>(QAnyStringView(*code)) : std::nullopt;
}

// A text read in place, as a codec reads a column it does not keep.
template <class Enum>
std::optional<Enum> fromCode(const std::optional<QAnyStringView> &code)
{
    return code ? fromCode<Enum>(*code) : std::nullopt;
}

} // namespace orvel
