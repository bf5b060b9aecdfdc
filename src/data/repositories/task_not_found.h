#pragma once

#include "core/errors/errors.h"

#include <QString>

namespace orvel {

// The state error of a task id without a row.
inline StateError taskNotFound(qint64 taskId)
{
    return StateError(QString::number(taskId) + QStringLiteral(" kimlikli görev bulunamadı."));
}

} // namespace orvel
