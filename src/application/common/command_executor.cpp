/*
 * Turns a caught store error into the sentence shown to the user. repositoryErrorMessage sorts the
 * error by type: database errors are logged and replaced by a fixed sentence, state and argument
 * errors give their own message, and the rest falls back to errorTextForm.
 */
#include "application/common/command_executor.h"

#include "application/common/store_failure_log.h"
#include "core/database/sqlite/sqlite_error.h"
#include "core/errors/cleanup_failure.h"
#include "core/errors/errors.h"
#include "data/repositories/stable_order.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The error is recorded first, because the returned sentence refers the user to the log and
// carries no detail itself.
QString refusedDatabaseWriteMessage(const std::exception_ptr &error)
{
    StoreFailureLog::record(error);
    return u"Veritabanı bu değişikliği kabul etmedi; ayrıntılar tanılama günlüğüne yazıldı."_s;
}

} // namespace

QString repositoryErrorMessage(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the type behind an exception_ptr is found. The first matching handler
        // wins, so a handler for a derived type must stand above one for its base.
        std::rethrow_exception(error);
    } catch (const SqliteError &) {
        return refusedDatabaseWriteMessage(error);
    } catch (const DatabaseAdmissionFailure &) {
        return refusedDatabaseWriteMessage(error);
    } catch (const StateError &state) {
        // This state error is recognised by its exact text, so the constant must stay the same
        // text that is thrown.
        if (state.message() == QString::fromUtf16(kStableOrderFullRebalanceSynchronized))
            return u"Bu sıralama, diğer cihazlardaki içeriği korumak için uygulanmadı. Öğeyi farklı bir konuma "
                   "taşıyıp yeniden deneyin."_s;
        return state.message();
    } catch (const ArgumentError &argument) {
        return argument.message();
    } catch (...) {
        return errorTextForm(std::current_exception());
    }
}

QString errorTextForm(const std::exception_ptr &error) { return describeError(error, u"Unknown error"_s); }

} // namespace orvel
