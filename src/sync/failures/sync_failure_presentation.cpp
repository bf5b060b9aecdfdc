/*
 * Turns a caught sync failure into the Turkish text, code and offered action shown to the user.
 * fromError tests the exception's runtime type branch by branch, and the first match wins, so the
 * order of the branches is part of the logic. HTTP failures go on to fromHttp, where a recognised
 * server code outranks the status number. The small helpers hold the wording, one presentation
 * each, and take no text from the exception except a category name. Nothing is remembered between
 * calls; apart from that name, only the minutes left on a lease vary.
 */
#include "sync/failures/sync_failure_presentation.h"

#include "core/platform/file_system_error.h"
#include "core/platform/http_client.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/failures/sync_store_exceptions.h"

#include <QStringList>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Kind = SyncFailureKind;
using Action = SyncFailureAction;

// Takes bare UTF-16 literals, which fromUtf16 reads up to their terminating null, so callers need
// no _s suffix. Helpers that insert a value or reuse a QString call the constructor directly
// instead.
SyncFailurePresentation make(Kind kind, const char16_t *code, const char16_t *message, const char16_t *advice,
                             Action action, bool automatic)
{
    return SyncFailurePresentation(kind, QString::fromUtf16(code), QString::fromUtf16(message),
                                   QString::fromUtf16(advice), action, automatic);
}

// Shared by both session presentations, so their advice stays the same while their headlines
// differ.
const QString kSignInAdvice = u"Yerel veriniz korunur. Hesabınızla yeniden giriş yapın."_s;

SyncFailurePresentation network()
{
    return make(Kind::network, u"SYNC-NETWORK", u"Orvel Sync bağlantısı şu anda kurulamıyor.",
                u"Bağlantınız geri geldiğinde Orvel otomatik olarak yeniden deneyecek.", Action::waitForConnection, true);
}
// Keeps the network kind but has its own code, and offers retryNow where network() offers
// waitForConnection.
SyncFailurePresentation timeout()
{
    return make(Kind::network, u"SYNC-TIMEOUT", u"Orvel Sync zamanında yanıt vermedi.",
                u"Değişiklikleriniz cihazda güvende; tekrar deneyebilirsiniz.", Action::retryNow, true);
}
// Offers waitForRetry rather than retryNow, because the message tells the user that a waiting
// period has to run out first.
SyncFailurePresentation cooldown()
{
    return make(Kind::server, u"SYNC-COOLDOWN", u"Orvel Sync yeniden denemeden önce kısa süre bekliyor.",
                u"Değişiklikleriniz cihazda güvende; süre dolunca otomatik olarak yeniden denenecek.",
                Action::waitForRetry, true);
}
SyncFailurePresentation server()
{
    return make(Kind::server, u"SYNC-SERVER", u"Orvel Sync geçici olarak işlemi tamamlayamadı.",
                u"Değişiklikleriniz cihazda güvende; otomatik olarak yeniden denenecek.", Action::retryNow, true);
}
// The fallback for a live lease whose end is unknown; when the end is known, interruptedPush()
// names the time left instead.
SyncFailurePresentation busy()
{
    return make(Kind::dependency, u"SYNC-BUSY", u"Önceki eşitlemenin tamamlanması bekleniyor.",
                u"Kısa beklemenin ardından otomatik olarak devam edilecek.", Action::retryNow, true);
}
// Pulls wait for the lease of a push that ended before its answer came (the program was
// killed mid-push): up to five minutes, so the user reads the cause and the time left.
SyncFailurePresentation interruptedPush(const Instant &leaseEnd)
{
    // Measured when the presentation is built, so the text does not count down by itself. A lease
    // that has already ended gives a negative number, which the next line treats like the last
    // minute.
    const qint64 seconds = Instant::now().secondsUntil(leaseEnd);
    // Adding 30 before the integer division rounds to the nearest minute: 89 seconds gives 119 /
    // 60 = 1, 90 gives 120 / 60 = 2 and 300 gives 5. Up to 60 seconds the fixed wording is used,
    // so the text never says zero minutes.
    const QString when = seconds <= 60 ? u"bir dakika içinde"_s : u"yaklaşık %1 dakika sonra"_s.arg((seconds + 30) / 60);
    // Uses the same code and kind as busy(); in the diagnostic summary only the action,
    // waitForRetry against retryNow, tells them apart.
    return SyncFailurePresentation(Kind::dependency, u"SYNC-BUSY"_s,
                                   u"Yarıda kalan bir gönderimin süresi dolana kadar diğer cihazlardaki değişiklikler "
                                   u"alınamıyor; eşitleme %1 kendiliğinden sürecek."_s.arg(when),
                                   u"Değişiklikleriniz cihazda güvende; bu arada yaptıklarınız da ardından gönderilecek."_s,
                                   Action::waitForRetry, true);
}
SyncFailurePresentation dependency()
{
    return make(Kind::dependency, u"SYNC-DEPENDENCY", u"Bazı bağlı kayıtlar henüz doğru sırada eşitlenemedi.",
                u"Veriler cihazda korunuyor. Orvel kayıtları yeniden sıralayıp tekrar deneyebilir.", Action::retryNow,
                true);
}
// For a session that was rejected, expired or is absent. It shares SYNC-SESSION, kind and action
// with sessionCompletion(), so the diagnostic summaries of the two are identical.
SyncFailurePresentation sessionVerification()
{
    return SyncFailurePresentation(Kind::session, u"SYNC-SESSION"_s, u"Orvel Sync oturumu bu cihazda doğrulanamadı."_s,
                                   kSignInAdvice, Action::signInAgain, false);
}
SyncFailurePresentation sessionCompletion()
{
    return SyncFailurePresentation(Kind::session, u"SYNC-SESSION"_s, u"Orvel Sync oturumu tamamlanamadı."_s,
                                   kSignInAdvice, Action::signInAgain, false);
}
SyncFailurePresentation storage()
{
    return make(Kind::storage, u"SYNC-STORAGE", u"Cihazdaki güvenli Sync bilgileri okunamadı.",
                u"Yerel veriniz korunur. Uygulamayı yeniden açın; sorun sürerse yeniden giriş yapın.",
                Action::signInAgain, false);
}
SyncFailurePresentation permission()
{
    return make(Kind::permission, u"SYNC-PERMISSION", u"Orvel Sync bu işleme izin vermedi.",
                u"Hesap ve cihaz yetkinizi kontrol edip yeniden deneyin.", Action::signInAgain, false);
}
// Reached through SyncLocalProfileBindingException, which activateForAccount throws. The headline
// repeats that exception's wording as a separate literal, because the exception's own message is
// not read here; a change of wording has to be made in both places.
SyncFailurePresentation profileOwner()
{
    return make(Kind::terminalData, u"SYNC-PROFILE-OWNER",
                u"Bu cihazdaki Orvel verileri başka bir hesaba bağlı. Verileri korumak için önce o hesapla giriş "
                u"yapın veya güvenli bir profil aktarımı kullanın.",
                u"Bu profil otomatik olarak başka hesaba taşınmayacak; önce doğru hesapla giriş yapın.",
                Action::reviewLocalData, false);
}
SyncFailurePresentation categoryName(const std::optional<QString> &name)
{
    // The local conflict exception always supplies a name, while a server reply may lack one; the
    // second sentence then stands without it.
    const QString message = name ? u"\u201C"_s + *name + u"\u201D adında farklı envanter kategorileri var."_s
                                 : u"Aynı adlı bağımsız envanter kategorileri eşitlenemedi."_s;
    return SyncFailurePresentation(Kind::terminalData, u"SYNC-CATEGORY-NAME"_s, message,
                                   u"Veri silinmedi veya birleştirilmedi. Creator \u2192 Envanter bölümünde bu "
                                   u"kategoriyi yeniden adlandırın, ardından eşitlemeyi tekrar başlatın."_s,
                                   Action::reviewLocalData, false);
}
// The kind is server and the action contactSupport because the bad record lies on the server: the
// advice asks the user not to change or delete local data over it.
SyncFailurePresentation categoryData()
{
    return make(Kind::server, u"SYNC-CATEGORY-DATA", u"Sunucudaki bir envanter kategori kaydı doğrulanamadı.",
                u"Yerel veriyi değiştirmeyin veya silmeyin. Güvenli özeti destek için paylaşın.",
                Action::contactSupport, false);
}
// Comes from server codes that report a clash with a stored record. Recovery is not automatic,
// since sending the same change again would meet the same record.
SyncFailurePresentation conflict()
{
    return make(Kind::terminalData, u"SYNC-CONFLICT", u"Bir yerel değişiklik mevcut bulut kaydıyla uyuşmuyor.",
                u"Veri silinmedi. Tekrar tekrar denemeden güvenli özeti paylaşın.", Action::contactSupport, false);
}
SyncFailurePresentation localData()
{
    return make(Kind::terminalData, u"SYNC-LOCAL-DATA", u"Bazı değişiklikler güvenle otomatik olarak eşitlenemedi.",
                u"Verileriniz cihazda korunuyor. Aynı işlemi tekrarlamadan güvenli özeti paylaşın.",
                Action::contactSupport, false);
}
SyncFailurePresentation version()
{
    return make(Kind::version, u"SYNC-VERSION", u"Bu Orvel sürümü Orvel Sync ile artık uyumlu değil.",
                u"Uygulamayı güncelledikten sonra eşitlemeyi yeniden başlatın.", Action::updateApp, false);
}
// For a reply that broke the protocol or was too large. Its kind is version, because the remedy
// offered is an update; the protocol kind belongs to request().
SyncFailurePresentation protocol()
{
    return make(Kind::version, u"SYNC-PROTOCOL", u"Bu uygulama sürümü Orvel Sync yanıtını işleyemedi.",
                u"Verileriniz cihazda korunur. Uygulamayı güncelleyip yeniden deneyin.", Action::updateApp, false);
}
// The last resort of fromHttp, for a status that no earlier test claims, such as 400 or 404
// without a known code.
SyncFailurePresentation request()
{
    return make(Kind::protocol, u"SYNC-REQUEST", u"Orvel Sync isteği bu sürüm tarafından tamamlanamadı.",
                u"Verileriniz cihazda korunuyor. Uygulamayı güncelleyip tekrar deneyin.", Action::updateApp, false);
}
SyncFailurePresentation configuration()
{
    return make(Kind::configuration, u"SYNC-CONFIG", u"Orvel Sync yapılandırması bu işlem için uygun değil.",
                u"Uygulamayı güncelleyin; sorun sürerse güvenli özeti paylaşın.", Action::updateApp, false);
}
SyncFailurePresentation unknown()
{
    return make(Kind::unknown, u"SYNC-UNKNOWN", u"Orvel Sync işlemi tamamlanamadı.",
                u"Verileriniz cihazda korunuyor. Tekrar deneyin; sorun sürerse güvenli özeti paylaşın.",
                Action::contactSupport, false);
}

// The only server codes the presentation reads; anything else counts as no code.
std::optional<QString> knownServerCode(const SyncHttpException &error)
{
    // Built once, on the first call. A new code must be added here as well as to a branch in
    // fromHttp, or it is dropped before that branch can see it. Entries have to be lower case,
    // because the lookup compares lowered text.
    static const QStringList known = {
        u"client_update_required"_s, u"capability_required"_s, u"schema_version_unsupported"_s,
        u"dependency_missing"_s,     u"invalid_relation"_s,    u"parent_missing"_s,
        u"parent_sync_id_missing"_s, u"cursor_ahead"_s,        u"immutable_conflict"_s,
        u"entity_conflict"_s,        u"profile_owner_mismatch"_s, u"snapshot_required"_s,
        u"creator_category_name_conflict"_s, u"creator_category_data_invalid"_s,
    };
    if (!error.code())
        return std::nullopt;
    // QString::toLower ignores the system locale, so " INVALID_RELATION " becomes
    // "invalid_relation" on a Turkish system too, with no dotless i.
    const QString code = error.code()->trimmed().toLower();
    return known.contains(code) ? std::optional(code) : std::nullopt;
}

// Codes are tested before plain statuses because they say more: a 403 carrying
// client_update_required asks for an update, while a bare 403 ends in permission().
SyncFailurePresentation fromHttp(const SyncHttpException &error)
{
    const std::optional<QString> code = knownServerCode(error);
    const auto is = [&](std::initializer_list<const char16_t *> codes) {
        // Without a known code each of these tests is false, which leaves the decision to the
        // status alone.
        if (!code)
            return false;
        for (const char16_t *candidate : codes)
            if (*code == QStringView(candidate))
                return true;
        return false;
    };
    const int status = error.statusCode();
    if (is({u"creator_category_name_conflict"}))
        return categoryName(error.categoryName());
    if (is({u"creator_category_data_invalid"}))
        return categoryData();
    // Status 426 means Upgrade Required in HTTP, so it counts even when the reply has no known
    // code.
    if (is({u"client_update_required", u"capability_required", u"schema_version_unsupported"}) || status == 426)
        return version();
    if (is({u"dependency_missing", u"invalid_relation", u"parent_missing", u"parent_sync_id_missing", u"cursor_ahead"}))
        return dependency();
    if (is({u"immutable_conflict", u"entity_conflict", u"profile_owner_mismatch"}))
        return conflict();
    if (status == 429)
        return cooldown();
    // Covers the whole 5xx range. Being below the code tests, a 500 with parent_missing is still
    // shown as a dependency problem.
    if (status >= 500)
        return server();
    if (status == 401)
        return sessionVerification();
    if (status == 403)
        return permission();
    if (status == 408)
        return timeout();
    return request();
}

// typeid on a reference to a polymorphic type gives the runtime type, so a subclass of T does not
// match. Each new subclass therefore needs its own branch in fromError, or it falls through to a
// later one.
template <class T>
bool isExactly(const std::exception &error)
{
    return typeid(error) == typeid(T);
}

} // namespace

SyncFailurePresentation::SyncFailurePresentation(SyncFailureKind kind, QString code, QString message, QString advice,
                                                 SyncFailureAction action, bool automaticRecovery)
    : _kind(kind), _code(std::move(code)), _message(std::move(message)), _advice(std::move(advice)), _action(action),
      _automaticRecovery(automaticRecovery)
{
}

SyncFailurePresentation SyncFailurePresentation::fromError(const std::exception &error)
{
    if (isExactly<SyncCooldownException>(error)) {
        const auto &wait = static_cast<const SyncCooldownException &>(error);
        // The lease wording needs both the flag and an end time; if either is missing, the general
        // cooldown text is used. The cast above is valid because the exact type was just
        // established.
        return wait.waitsForInterruptedPush() && wait.until() ? interruptedPush(*wait.until()) : cooldown();
    }
    if (isExactly<SyncUnauthorizedException>(error) || isExactly<SyncSessionIdentityException>(error)
        || isExactly<SyncSessionExpiredException>(error) || isExactly<SyncSessionMissingException>(error))
        return sessionVerification();
    if (isExactly<SyncConnectionException>(error) || isExactly<HttpConnectionError>(error))
        return network();
    if (isExactly<SyncTimeoutException>(error))
        return timeout();
    if (isExactly<SyncSessionStorageException>(error))
        return storage();
    if (isExactly<CreatorCategoryNameConflictException>(error))
        return categoryName(static_cast<const CreatorCategoryNameConflictException &>(error).categoryName());
    if (isExactly<detail::LiveLeaseException>(error)) {
        const std::optional<Instant> &leaseEnd = static_cast<const detail::LiveLeaseException &>(error).leaseUntil();
        return leaseEnd ? interruptedPush(*leaseEnd) : busy();
    }
    // Unlike the exact tests, this accepts subclasses, so any kind of file system error is shown
    // as a storage failure.
    if (dynamic_cast<const FileSystemError *>(&error))
        return storage();
    if (isExactly<SyncLocalProfileBindingException>(error))
        return profileOwner();
    if (isExactly<SyncForbiddenException>(error))
        return permission();
    // Also accepts subclasses, and so has to stay below the exact tests: an HTTP exception type
    // with its own branch above would otherwise be judged by code and status.
    if (const auto *http = dynamic_cast<const SyncHttpException *>(&error))
        return fromHttp(*http);
    if (isExactly<SyncProtocolException>(error) || isExactly<SyncResponseTooLargeException>(error))
        return protocol();
    if (isExactly<SyncConfigurationException>(error))
        return configuration();
    if (isExactly<SyncEngineException>(error))
        return localData();
    if (isExactly<SyncSessionException>(error) || isExactly<SyncSessionSupersededException>(error)
        || isExactly<SyncSessionDeviceActionUnresolvedException>(error))
        return sessionCompletion();
    // Reached by any type without a branch, including a subclass of a type that is matched exactly
    // above.
    return unknown();
}

// Rethrowing recovers the exception with its runtime type intact, which the typeid tests depend
// on. A null pointer, or a thrown value not derived from std::exception, ends in unknown().
SyncFailurePresentation SyncFailurePresentation::fromError(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return fromError(caught);
    } catch (...) {
    }
    return unknown();
}

// Leaves the message out because categoryName() may quote a name the user chose. A timeout, for
// example, reads "Orvel Sync · SYNC-TIMEOUT · network · retryNow".
QString SyncFailurePresentation::safeDiagnosticSummary() const
{
    return u"Orvel Sync · "_s + _code + u" · "_s + toCode(_kind) + u" · "_s + toCode(_action);
}

} // namespace orvel
