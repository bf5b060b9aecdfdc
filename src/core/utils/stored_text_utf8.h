#pragma once

#include "core/utils/instant.h"

#include <QByteArrayView>

namespace orvel {

// The readers of stored instants and day keys over the UTF-8 a row holds, without a UTF-16
// copy between: the forms the program writes are read straight from the bytes, any other text
// exactly as Instant::parse and parseDateKey read it, with their errors.
Instant parseInstantUtf8(QByteArrayView text);
Instant parseDateKeyUtf8(QByteArrayView key);

} // namespace orvel
