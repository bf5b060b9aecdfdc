#pragma once

#include <QString>
#include <exception>

namespace orvel {

// What a record dialog's error line says of a failed save: the message of a state or format
// error when it has one, else "Kaydetme başarısız oldu. Lütfen tekrar deneyin.".
QString creatorDialogErrorMessage(const std::exception_ptr &error);

} // namespace orvel
