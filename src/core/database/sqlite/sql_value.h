#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace orvel {

// One SQLite value: NULL, integer, real, text or blob.
class SqlValue {
public:
    using Storage = std::variant<std::monostate, qint64, double, QString, QByteArray>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int value) : _storage(qint64(value)) {}
    SqlValue(qint64 value) : _storage(value) {}
    SqlValue(bool value) : _storage(qint64(value ? 1 : 0)) {}
    SqlValue(double value) : _storage(value) {}
    SqlValue(QString value) : _storage(std::move(value)) {}
    SqlValue(const char16_t *value) : _storage(QString::fromUtf16(value)) {}
    SqlValue(QByteArray value) : _storage(std::move(value)) {}
    template <class T>
    SqlValue(const std::optional<T> &value)
    {
        if (value)
            *this = SqlValue(*value);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(_storage); }
    bool isInteger() const { return std::holds_alternative<qint64>(_storage); }
    bool isReal() const { return std::holds_alternative<double>(_storage); }
    bool isText() const { return std::holds_alternative<QString>(_storage); }
    bool isBlob() const { return std::holds_alternative<QByteArray>(_storage); }

    // Typed reads; a value of another type throws TypeError naming `column`.
    qint64 toInteger(const QString &column = {}) const;
    double toReal(const QString &column = {}) const; // integers are accepted as reals
    const QString &toText(const QString &column = {}) const;
    const QByteArray &toBlob(const QString &column = {}) const;

    const Storage &storage() const { return _storage; }
    QString typeName() const;
    // A readable form for diagnostics and test output.
    QString debugText() const;

    bool operator==(const SqlValue &other) const = default;

private:
    Storage _storage;
};

// One column of a row as SqlCells holds it; `unread` leaves it to be read by name.
struct SqlCell {
    enum class Kind { unread, null, integer, real, text };
    Kind kind;
    qint64 integer;
    double real;
    // A text as the UTF-8 the row holds, valid until the row moves on.
    const char *utf8;
    qsizetype utf8Size;
};

// A row's columns as the row codecs read them: by name, typed. A missing column counts as
// NULL; a required reader throws TypeError on NULL or on a value of another type. A SqlRow
// is one; so is the current row of a statement read in place (SqlStatementRow), which
// overrides the typed readers to read the column as it is, without a SqlValue between.
class SqlColumns {
public:
    // The column's value; NULL when the row has no such column.
    virtual SqlValue valueOf(const QString &column) const = 0;

    virtual qint64 integer(const QString &column) const;
    virtual std::optional<qint64> optionalInteger(const QString &column) const;
    virtual double real(const QString &column) const;
    virtual std::optional<double> optionalReal(const QString &column) const;
    virtual QString text(const QString &column) const;
    virtual std::optional<QString> optionalText(const QString &column) const;
    // A text column without a copy, for a codec that parses the text rather than keeps it: a
    // view of the row's own text, valid until the row moves on; nothing for NULL. A value of
    // another type throws as optionalText() does.
    virtual std::optional<QAnyStringView> optionalTextView(const QString &column) const = 0;
    // A text column as UTF-8; a value of another type throws as text() does.
    virtual QByteArray utf8Text(const QString &column) const;
    QByteArray blob(const QString &column) const;
    std::optional<QByteArray> optionalBlob(const QString &column) const;
    // The `count` cells of `columns` at once, for SqlCells. Left unread here, so each is read
    // by name; the current row of a statement takes them from the statement.
    virtual void readCells(const QString *columns, SqlCell *cells, std::size_t count) const;

protected:
    SqlColumns() = default;
    SqlColumns(const SqlColumns &) = default;
    SqlColumns &operator=(const SqlColumns &) = default;
    ~SqlColumns() = default;
};

// A row as column name -> value, in column order.
class SqlRow : public SqlColumns {
public:
    SqlRow() = default;
    SqlRow(std::initializer_list<std::pair<QString, SqlValue>> columns);

    // Sets a column, keeping its position when it exists.
    void set(const QString &column, SqlValue value);
    void reserve(std::size_t columns) { _entries.reserve(columns); }
    bool contains(const QString &column) const;
    // The column's value; NULL when the row has no such column.
    const SqlValue &value(const QString &column) const;
    const SqlValue &operator[](const QString &column) const { return value(column); }
    SqlValue valueOf(const QString &column) const override { return value(column); }
    std::optional<QAnyStringView> optionalTextView(const QString &column) const override;

    std::vector<QString> columns() const;
    const std::vector<std::pair<QString, SqlValue>> &entries() const { return _entries; }
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

    bool operator==(const SqlRow &other) const { return _entries == other._entries; }

private:
    std::vector<std::pair<QString, SqlValue>> _entries;
};

} // namespace orvel
