#include "core/utils/uuid.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace orvel {
namespace {

QByteArray randomBytes(qsizetype words)
{
    // One draw for all the bytes: the system source costs a call into the kernel or the
    // processor per draw, and a claim of the outbox makes an id for every row it takes.
    QByteArray bytes(words * qsizetype(sizeof(quint32)), Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), words);
    return bytes;
}

QString uuidFromBytes(QByteArrayView random)
{
    QByteArray bytes = random.toByteArray();
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-')
        + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

} // namespace

QString newUuidV4()
{
    return uuidFromBytes(randomBytes(4));
}

std::vector<QString> newUuidsV4(std::size_t count)
{
    const QByteArray random = randomBytes(qsizetype(count) * 4);
    std::vector<QString> ids;
    ids.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(uuidFromBytes(QByteArrayView(random).sliced(qsizetype(i) * 16, 16)));
    return ids;
}

QString randomHex32()
{
    return QString::fromLatin1(randomBytes(4).toHex());
}

} // namespace orvel
