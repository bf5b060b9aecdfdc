#include "features/settings/sync_password_validator.h"

using namespace Qt::StringLiterals;

namespace orvel {

std::optional<QString> syncPasswordValidator(const std::optional<QString> &value)
{
    const qsizetype bytes = value ? value->toUtf8().size() : 0;
    if (bytes < 12)
        return u"Parola en az 12 bayt olmalı."_s;
    if (bytes > 128)
        return u"Parola en fazla 128 bayt olmalı."_s;
    return std::nullopt;
}

} // namespace orvel
