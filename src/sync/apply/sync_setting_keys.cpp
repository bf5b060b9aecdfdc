/*
 * Builds a settings key: with parts "a" and "b" the bytes 61 00 62 become "YQBi" after the prefix.
 */
#include "sync/apply/sync_setting_keys.h"

#include <QByteArray>

namespace orvel {

QString syncSettingKey(const QString &prefix, const QStringList &parts)
{
    // The NUL separator keeps the parts "ab", "c" and "a", "bc" from sharing one key.
    const QByteArray utf8 = parts.join(QChar(u'\0')).toUtf8();
    return prefix + QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace orvel
