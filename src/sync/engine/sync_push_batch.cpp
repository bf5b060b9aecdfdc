/*
 * Prepares a push batch and checks its answer. Entries are first measured to see how many fit one
 * request, then each gives its request id and payload, and the ids are merged into one for the
 * batch. After the push, the server's lists are compared with the keys sent. The functions keep no
 * state and report bad data as SyncEngineException.
 */
#include "sync/engine/sync_push_batch_detail.h"

#include "core/utils/text.h"
#include "sync/failures/sync_exceptions.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace orvel::detail {
namespace {

// The bytes of the body's QString::toUtf8.
qint64 utf8Length(QStringView text) { return orvel::utf8Length(text, LoneSurrogateInUtf8::questionMark); }

SyncEngineException deleteNotNull(const SyncOutboxEntry &entry)
{
    return SyncEngineException(u"Delete outbox "_s + QString::number(entry.id()) + u" payload değeri null olmalı."_s);
}

} // namespace

// The estimate starts at 1024 and grows by each entry's text plus 512. With a limit of 4096 and
// entries of 1000 bytes, it reads 2536, 4048, 5560, so two are taken. Reaching the limit exactly
// still fits.
std::size_t requestSizedPrefixLength(const std::vector<SyncOutboxEntry> &entries, qint64 maxRequestBytes)
{
    qint64 estimate = 1024;
    std::size_t taken = 0;
    for (const SyncOutboxEntry &entry : entries) {
        estimate += utf8Length(entry.payloadJson()) + utf8Length(entry.entityType()) + utf8Length(entry.entityKey())
                    + 512;
        if (taken > 0 && estimate > maxRequestBytes)
            break;
        ++taken;
    }
    return taken;
}

QString requiredRequestId(const SyncOutboxEntry &entry)
{
    // A missing id and one of only whitespace are treated alike.
    const QString id = entry.requestId() ? trimEcma(*entry.requestId()) : QString();
    if (id.isEmpty())
        throw SyncEngineException(u"Outbox "_s + QString::number(entry.id()) + u" için kalıcı requestId bulunamadı."_s);
    return id;
}

std::optional<Json> decodeOutboxPayload(const SyncOutboxEntry &entry)
{
    const bool isDelete = entry.operation() == SyncOperation::remove;
    if (entry.payloadIsCanonical()) {
        // Canonical text is not parsed, so the delete rule is checked on the text itself.
        if (isDelete && entry.payloadJson() != u"null"_s)
            throw deleteNotNull(entry);
        return std::nullopt;
    }
    const QString id = QString::number(entry.id());
    Json decoded;
    try {
        decoded = parseJson(entry.payloadJson());
    } catch (const FormatError &error) {
        throw SyncEngineException(u"Outbox "_s + id + u" payload JSON olarak çözülemedi: "_s + error.message() + u"."_s);
    } catch (...) {
        throw SyncEngineException(u"Outbox "_s + id + u" payload JSON olarak çözülemedi."_s);
    }
    if (isDelete) {
        if (!decoded.is_null())
            throw deleteNotNull(entry);
        return std::nullopt;
    }
    // JSON object keys are always text here, so the object itself is the map.
    if (!decoded.is_object())
        throw SyncEngineException(u"Upsert outbox "_s + id + u" payload değeri JSON nesnesi olmalı."_s);
    return decoded;
}

QString batchRequestId(const QStringList &requestIds)
{
    if (requestIds.size() == 1)
        return trimEcma(requestIds.front());
    QStringList trimmed;
    for (const QString &id : requestIds)
        trimmed << trimEcma(id);
    // Joined in list order, so the same ids in another order give another batch id.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(trimmed.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
    // Hex digits 12 and 16 are replaced by the fixed 4 and 8 where a UUID keeps its version and
    // variant. A digest starting 0123456789abcdef0123456789abcdef gives
    // 01234567-89ab-4def-8123-456789abcdef.
    return digest.mid(0, 8) + u'-' + digest.mid(8, 4) + u"-4"_s + digest.mid(13, 3) + u"-8"_s + digest.mid(17, 3)
           + u'-' + digest.mid(20, 12);
}

PushBatchDisposition validatePushBatchResult(const SyncPushResult &answer, const QStringList &sentKeys)
{
    const QSet<QString> accepted(answer.acceptedSyncIds.begin(), answer.acceptedSyncIds.end());
    const QSet<QString> ignored(answer.ignoredSyncIds.begin(), answer.ignoredSyncIds.end());
    const QSet<QString> sent(sentKeys.begin(), sentKeys.end());
    // Counted on the lists, not the sets, so that repeats show. For a, b sent, "a" accepted twice
    // fails on the set sizes, and "a" both accepted and ignored fails on the union. Two entries
    // with the same key in one batch are refused too.
    const qsizetype answered = answer.acceptedSyncIds.size() + answer.ignoredSyncIds.size();
    if (answered != sentKeys.size() || sent.size() != sentKeys.size()
        || accepted.size() + ignored.size() != answered || (accepted + ignored) != sent)
        throw SyncEngineException(u"Push sonucu gönderilen sync kimlikleriyle tam eşleşmeli."_s);
    return {accepted, ignored};
}

} // namespace orvel::detail
