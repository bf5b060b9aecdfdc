/*
 * Turns an exception from a store into a command failure by rethrowing it to learn its kind and
 * stripping its text for display.
 */
#include "application/common/store_rule_executor.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

ApplicationFailureKind kindOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ArgumentError &) {
        return ApplicationFailureKind::validation;
    } catch (const FormatError &) {
        return ApplicationFailureKind::validation;
    } catch (...) {
        return ApplicationFailureKind::repository;
    }
}

// Removes the first occurrence wherever it stands in the text, and leaves later ones alone.
QString withoutFirst(QString text, const QString &prefix)
{
    const qsizetype at = text.indexOf(prefix);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
}

} // namespace

ApplicationFailure storeRuleFailure(const QString &code, const std::exception_ptr &error)
{
    // The inner call runs first: "Bad state: Invalid argument(s): x" becomes "Invalid argument(s):
    // x", then "x".
    const QString message =
        withoutFirst(withoutFirst(errorTextForm(error), u"Bad state: "_s), u"Invalid argument(s): "_s);
    return ApplicationFailure{kindOf(error), code, message, error};
}

} // namespace orvel
