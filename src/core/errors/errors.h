#pragma once

#include <QString>
#include <QByteArray>
#include <exception>
#include <optional>

namespace orvel {

// The root of our error family. The message is what a user reads (Turkish) or,
// for broken invariants, an English description.
class OrvelError : public std::exception {
public:
    explicit OrvelError(QString message);
    const QString &message() const noexcept { return _message; }
    const char *what() const noexcept override { return _utf8.constData(); }

private:
    QString _message;
    QByteArray _utf8;
};

class StateError : public OrvelError {
public:
    using OrvelError::OrvelError;
};

class FormatError : public OrvelError {
public:
    using OrvelError::OrvelError;
};

// An invalid argument: `name` is the argument's name (may be empty), `invalidValue`
// the rejected value as text when one is carried.
class ArgumentError : public OrvelError {
public:
    explicit ArgumentError(QString message, QString name = {},
                           std::optional<QString> invalidValue = std::nullopt);
    const QString &name() const noexcept { return _name; }
    const std::optional<QString> &invalidValue() const noexcept { return _invalidValue; }

private:
    QString _name;
    std::optional<QString> _invalidValue;
};

// A value outside its permitted range (for example a date key with too few parts).
class RangeError : public ArgumentError {
public:
    using ArgumentError::ArgumentError;
};

// A stored value of another type than its column holds.
class TypeError : public ArgumentError {
public:
    using ArgumentError::ArgumentError;
};

// The text a diagnostic or self-check prints for an error: state errors carry the
// "Bad state: " prefix, argument errors name their argument.
QString describeError(const std::exception &error);
// The same for the error `error` holds; `unknown` for none or anything that is not a
// std::exception.
QString describeError(const std::exception_ptr &error,
                      const QString &unknown = QStringLiteral("Unknown error that is not a std::exception"));

} // namespace orvel
