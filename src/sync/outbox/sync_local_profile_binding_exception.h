#pragma once

#include "core/errors/errors.h"

namespace orvel {

// The local profile is bound, or reserved, for another account than the one signing in.
class SyncLocalProfileBindingException : public StateError {
public:
    SyncLocalProfileBindingException()
        : StateError(QStringLiteral("Bu cihazdaki Orvel verileri başka bir hesaba bağlı. Verileri korumak için önce "
                                    "o hesapla giriş yapın veya güvenli bir profil aktarımı kullanın."))
    {
    }
};

} // namespace orvel
