/*
 * Rethrows the stored exception to find its type and take its message. A null pointer skips the
 * throw and, like an exception of an unknown type, ends at describeError.
 */
#include "features/shared/texts/error_text.h"

#include "core/errors/errors.h"

namespace orvel {

QString errorText(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const OrvelError &known) {
        return known.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return describeError(error);
}

} // namespace orvel
