/*
 * Reads the five SQLite value kinds as typed C++ values, both for a single value and for a row
 * addressed by column name. The row readers fetch a column through the virtual valueOf() and pass
 * it to the matching SqlValue conversion, which throws a TypeError naming the column when the
 * stored kind does not fit; the optional ones test for NULL first. A SqlRow keeps name and value
 * pairs in a list searched from the front.
 */
#include "core/database/sqlite/sql_value.h"

#include "core/errors/errors.h"

namespace orvel {
namespace {

// The stored kind comes first in the message, then the wanted one: toInteger() on a text gives
// "type 'String' is not a subtype of type 'int'".
[[noreturn]] void throwType(const SqlValue &value, const char *expected, const QString &column)
{
    throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2'")
                        .arg(value.typeName(), QString::fromLatin1(expected)),
                    column);
}

// value() returns a reference, so a missing column needs a NULL that outlives the call.
const SqlValue kNull;

} // namespace

qint64 SqlValue::toInteger(const QString &column) const
{
    if (const auto *integer = std::get_if<qint64>(&_storage))
        return *integer;
    throwType(*this, "int", column);
}

double SqlValue::toReal(const QString &column) const
{
    if (const auto *real = std::get_if<double>(&_storage))
        return *real;
    // A stored 3 reads as 3.0; beyond 2^53 in magnitude the result may be rounded. The reverse is
    // refused: toInteger() throws on a real.
    if (const auto *integer = std::get_if<qint64>(&_storage))
        return static_cast<double>(*integer);
    throwType(*this, "num", column);
}

const QString &SqlValue::toText(const QString &column) const
{
    if (const auto *text = std::get_if<QString>(&_storage))
        return *text;
    throwType(*this, "String", column);
}

const QByteArray &SqlValue::toBlob(const QString &column) const
{
    if (const auto *blob = std::get_if<QByteArray>(&_storage))
        return *blob;
    throwType(*this, "Uint8List", column);
}

QString SqlValue::typeName() const
{
    // The case numbers follow the order of the alternatives in Storage and must change with it.
    switch (_storage.index()) {
    case 0: return QStringLiteral("Null");
    case 1: return QStringLiteral("int");
    case 2: return QStringLiteral("double");
    case 3: return QStringLiteral("String");
    default: return QStringLiteral("Uint8List");
    }
}

QString SqlValue::debugText() const
{
    switch (_storage.index()) {
    case 0: return QStringLiteral("NULL");
    case 1: return QString::number(std::get<qint64>(_storage));
    // 17 significant digits tell any two different doubles apart, so 0.1 prints as
    // 0.10000000000000001.
    case 2: return QString::number(std::get<double>(_storage), 'g', 17);
    case 3: return QLatin1Char('\'') + std::get<QString>(_storage) + QLatin1Char('\'');
    default: return QStringLiteral("x'") + QString::fromLatin1(std::get<QByteArray>(_storage).toHex()) + QLatin1Char('\'');
    }
}

SqlRow::SqlRow(std::initializer_list<std::pair<QString, SqlValue>> columns)
{
    // Going through set() keeps names unique: a=1, b=2, a=3 becomes a=3, b=2.
    for (const auto &[column, value] : columns)
        set(column, value);
}

void SqlRow::set(const QString &column, SqlValue value)
{
    for (auto &entry : _entries) {
        if (entry.first == column) {
            entry.second = std::move(value);
            return;
        }
    }
    _entries.emplace_back(column, std::move(value));
}

bool SqlRow::contains(const QString &column) const
{
    for (const auto &entry : _entries)
        if (entry.first == column)
            return true;
    return false;
}

const SqlValue &SqlRow::value(const QString &column) const
{
    for (const auto &entry : _entries)
        if (entry.first == column)
            return entry.second;
    return kNull;
}

std::optional<QAnyStringView> SqlRow::optionalTextView(const QString &column) const
{
    // Bound by reference on purpose: the view points into the text this row stores, and a local
    // copy would leave it dangling.
    const SqlValue &v = value(column);
    return v.isNull() ? std::nullopt : std::optional<QAnyStringView>(v.toText(column));
}

qint64 SqlColumns::integer(const QString &column) const { return valueOf(column).toInteger(column); }

std::optional<qint64> SqlColumns::optionalInteger(const QString &column) const
{
    const SqlValue v = valueOf(column);
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toInteger(column));
}

double SqlColumns::real(const QString &column) const { return valueOf(column).toReal(column); }

std::optional<double> SqlColumns::optionalReal(const QString &column) const
{
    const SqlValue v = valueOf(column);
    return v.isNull() ? std::nullopt : std::optional<double>(v.toReal(column));
}

QString SqlColumns::text(const QString &column) const { return valueOf(column).toText(column); }

QByteArray SqlColumns::utf8Text(const QString &column) const { return text(column).toUtf8(); }

std::optional<QString> SqlColumns::optionalText(const QString &column) const
{
    const SqlValue v = valueOf(column);
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toText(column));
}

// toBlob() refers into the temporary that valueOf() returned, so the result has to be returned by
// value.
QByteArray SqlColumns::blob(const QString &column) const { return valueOf(column).toBlob(column); }

std::optional<QByteArray> SqlColumns::optionalBlob(const QString &column) const
{
    const SqlValue v = valueOf(column);
    return v.isNull() ? std::nullopt : std::optional<QByteArray>(v.toBlob(column));
}

void SqlColumns::readCells(const QString *, SqlCell *cells, std::size_t count) const
{
    // Only `kind` is written; the other fields of a cell hold nothing meaningful while it is
    // unread.
    for (std::size_t i = 0; i < count; ++i)
        cells[i].kind = SqlCell::Kind::unread;
}

std::vector<QString> SqlRow::columns() const
{
    std::vector<QString> names;
    names.reserve(_entries.size());
    for (const auto &entry : _entries)
        names.push_back(entry.first);
    return names;
}

} // namespace orvel
