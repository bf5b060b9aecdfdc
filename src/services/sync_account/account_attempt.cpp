/*
 * Turns the flags of an account attempt into the recovery notice for the user: a kind, a message
 * and whether leaving locally is offered. It changes nothing, and the order of its checks matters,
 * because the last answer fits only what the earlier ones have ruled out.
 */
#include "services/sync_account/account_attempt.h"

using namespace Qt::StringLiterals;

namespace orvel::detail {

SyncAccountRecoveryInfo AccountAttempt::recoveryInfo() const
{
    using Kind = SyncAccountRecoveryKind;
    // Signing in has no local exit, so the last value is fixed; allowLocalExit() would refuse it
    // as well.
    if (action == AccountAction::authentication)
        return {Kind::authentication,
                authenticated ? u"Hesap bağlantısı kaydedildi. Yerel çalışma alanının açılışı tamamlanamadı; giriş "
                                u"isteği yeniden gönderilmeyecek."_s
                              : u"Girişin yerel kayıt sonucu henüz doğrulanamadı. Önceki oturum silinmeyecek; yalnız "
                                u"kayıt sonucu yeniden denetlenecek."_s,
                false};
    if (action == AccountAction::deleteAccount)
        return remoteConfirmed
                   ? SyncAccountRecoveryInfo{Kind::deletionLocalTail,
                                             u"Sunucunun silme onayı alındı. Bu cihazdaki bağlantının kapatılması "
                                             u"tamamlanamadı; silme isteği tekrar gönderilmeyecek."_s,
                                             allowLocalExit()}
                   : SyncAccountRecoveryInfo{Kind::deletionUnconfirmed,
                                             u"Silme isteğinin sonucu doğrulanamadı. Hesabın silindiği veya silinmediği "
                                             u"söylenemez. İstek otomatik tekrar gönderilmeyecek."_s,
                                             allowLocalExit()};
    // A local sign-out sends no request, so a missing confirmation says nothing about it and it
    // falls through to the local tail. A logout whose request got no answer stops here.
    if (!remoteConfirmed && action != AccountAction::localSignOut)
        return {Kind::credentialUnconfirmed,
                u"Hesap isteğinin sonucu doğrulanamadı. İstek yeniden gönderilmeyecek; yerel bağlantıyı kapatmayı "
                u"seçebilirsiniz."_s,
                allowLocalExit()};
    return {Kind::credentialLocalTail,
            u"Bu cihazdaki oturumun kapanışı tamamlanamadı. Yalnız eksik yerel kayıt adımı yeniden denetlenecek."_s,
            allowLocalExit()};
}

} // namespace orvel::detail
