#pragma once

#include "core/errors/errors.h"
#include "core/utils/json.h"

#include <QCryptographicHash>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace orvel::document_test {

inline QString q(const char *utf8) { return QString::fromUtf8(utf8); }

// The message of the error `action` throws as E; fails the test when it throws
// nothing or something else.
template <class E>
QString thrownMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const E &error) {
        return error.message();
    } catch (const std::exception &error) {
        ADD_FAILURE() << "unexpected error: " << error.what();
        return {};
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

// SHA-256 of the literal text, independent of the code under test.
inline QString sha256Of(const char *utf8)
{
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(utf8), QCryptographicHash::Sha256).toHex());
}

inline Json json(const char *text) { return Json::parse(text); }

} // namespace orvel::document_test
