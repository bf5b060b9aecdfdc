#pragma once

#include "core/errors/errors.h"

#include <QString>
#include <exception>

namespace orvel {

// What a session shows for a failed save: our errors' own message, else the library's text.
inline QString sessionErrorText(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const OrvelError *>(&error))
        return ours->message();
    return QString::fromUtf8(error.what());
}

} // namespace orvel
