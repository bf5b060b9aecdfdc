#include "core/utils/uuid.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace orvel {
namespace {

QByteArray randomBytes16()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = static_cast<char>(generator->bounded(256));
    return bytes;
}

} // namespace

QString newUuidV4()
{
    QByteArray bytes = randomBytes16();
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-')
        + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

QString randomHex32()
{
    return QString::fromLatin1(randomBytes16().toHex());
}

} // namespace orvel
