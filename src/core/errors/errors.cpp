/*
 * Stores an error's message in both encodings and turns a caught error into diagnostic text by
 * testing its dynamic type.
 */
#include "core/errors/errors.h"

namespace orvel {

// what() hands out a pointer into `_utf8`, so the bytes are kept for the error's lifetime;
// `_message` must stay declared before it.
OrvelError::OrvelError(QString message)
    : _message(std::move(message)), _utf8(_message.toUtf8())
{
}

ArgumentError::ArgumentError(QString message, QString name, std::optional<QString> invalidValue)
    : OrvelError(std::move(message)), _name(std::move(name)), _invalidValue(std::move(invalidValue))
{
}

QString describeError(const std::exception &error)
{
    if (const auto *state = dynamic_cast<const StateError *>(&error))
        return QStringLiteral("Bad state: ") + state->message();
    if (const auto *format = dynamic_cast<const FormatError *>(&error))
        return QStringLiteral("FormatException: ") + format->message();
    if (const auto *argument = dynamic_cast<const ArgumentError *>(&error)) {
        // Plural while no rejected value is carried: "Invalid argument(s): ...".
        QString text = dynamic_cast<const RangeError *>(&error) ? QStringLiteral("RangeError")
            : argument->invalidValue()                          ? QStringLiteral("Invalid argument")
                                                                : QStringLiteral("Invalid argument(s)");
        // A TypeError for column "id" has no rejected value and reads "Invalid argument(s) (id): "
        // followed by its message.
        if (!argument->name().isEmpty())
            text += QStringLiteral(" (") + argument->name() + QStringLiteral(")");
        text += QStringLiteral(": ") + argument->message();
        if (argument->invalidValue())
            text += QStringLiteral(": ") + *argument->invalidValue();
        return text;
    }
    // Tested last among our own types, because the root class would match the ones above too.
    if (const auto *other = dynamic_cast<const OrvelError *>(&error))
        return other->message();
    return QString::fromUtf8(error.what());
}

QString describeError(const std::exception_ptr &error, const QString &unknown)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it is ruled out first.
    if (!error)
        return unknown;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return describeError(caught);
    } catch (...) {
        return unknown;
    }
}

} // namespace orvel
