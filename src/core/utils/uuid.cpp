#include "core/utils/uuid.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <array>

namespace orvel {
namespace {

QByteArray randomBytes16()
{
    // One draw for all sixteen bytes: the system source costs a call into the kernel or the
    // processor per draw, and a claim of the outbox makes an id for every row it takes.
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), 16);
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
