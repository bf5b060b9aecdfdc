/*
 * Maps each failure code to two strings: the Turkish sentence shown to the user, where several
 * codes share one, and the code's own name for the log.
 */
#include "update/update_failure.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString updateFailureText(UpdateFailureCode code)
{
    // Has no default label, so a compiler can warn when a new code gets no case; unknown, or a
    // value outside the enum, falls to the general text at the end.
    switch (code) {
    case UpdateFailureCode::unsupportedPlatform:
        return u"Güncellemeler bu platformda kullanılamıyor."_s;
    case UpdateFailureCode::invalidConfiguration:
        return u"Güncelleme ayarları güvenli değil."_s;
    case UpdateFailureCode::network:
    case UpdateFailureCode::httpStatus:
        return u"Güncelleme sunucusuna şu anda ulaşılamıyor."_s;
    case UpdateFailureCode::malformedManifest:
    case UpdateFailureCode::unsupportedManifestSchema:
    case UpdateFailureCode::invalidManifest:
        return u"Güncelleme bilgisi geçersiz olduğu için işlem durduruldu."_s;
    case UpdateFailureCode::download:
    case UpdateFailureCode::disk:
        return u"Güncelleme dosyası indirilemedi."_s;
    case UpdateFailureCode::integrityMismatch:
        return u"Güncelleme dosyası doğrulanamadı."_s;
    case UpdateFailureCode::installerLaunch:
        return u"Güncelleme kurulumu başlatılamadı."_s;
    case UpdateFailureCode::unknown:
        break;
    }
    return u"Güncelleme işlemi başarısız oldu."_s;
}

QString updateFailureCodeName(UpdateFailureCode code)
{
    // Indexed by the enum's value, so the order must match the declaration: httpStatus is 3 and
    // names[3] is "httpStatus". A code added to the enum needs its name at the same place here.
    static const char *const names[] = {"unsupportedPlatform", "invalidConfiguration", "network", "httpStatus",
                                        "malformedManifest", "unsupportedManifestSchema", "invalidManifest",
                                        "download", "disk", "integrityMismatch", "installerLaunch", "unknown"};
    return QString::fromLatin1(names[static_cast<int>(code)]);
}

} // namespace orvel
