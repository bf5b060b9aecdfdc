/*
 * Rethrows the held exception to find its type, and falls back to a general text for other types
 * or an empty message.
 */
#include "features/creator/creator_dialog_error.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString creatorDialogErrorMessage(const std::exception_ptr &error)
{
    QString message;
    try {
        // The pointer must hold an exception; rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const StateError &state) {
        message = state.message();
    } catch (const FormatError &format) {
        message = format.message();
    } catch (...) {
    }
    return message.isEmpty() ? u"Kaydetme başarısız oldu. Lütfen tekrar deneyin."_s : message;
}

} // namespace orvel
