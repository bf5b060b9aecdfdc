/*
 * Builds the label this device goes by and the names, short codes and icons shown for devices.
 * resolve keeps one shared future per product label and device id; its work joins the cleaned
 * product label with the Windows edition and cuts the result to length. displayName uses the same
 * cleaning for names, so blank or unknown ones fall back to a fixed text.
 */
#include "sync/config/sync_device_label.h"

#include <QCryptographicHash>
#include <QMap>
#include <QRegularExpression>
#include <QSysInfo>
#include <mutex>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kLabelLimit = 128;

// The Windows edition (for example "Windows 11 Pro"); none where it cannot be read.
std::optional<QString> windowsEditionName()
{
#ifdef Q_OS_WIN
    return QSysInfo::prettyProductName();
#else
    return std::nullopt;
#endif
}

QString limitCodePoints(const QString &label)
{
    const QList<uint> codePoints = label.toUcs4();
    if (codePoints.size() <= kLabelLimit)
        return label;
    // Cutting by code point cannot split a surrogate pair. The cut may land just after a blank, so
    // trailing white space is removed and the result can be shorter than the limit.
    const QString cut = QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), kLabelLimit);
    static const QRegularExpression trailing(u"\\s+$"_s, QRegularExpression::UseUnicodePropertiesOption);
    return QString(cut).remove(trailing);
}

} // namespace

namespace detail {

std::optional<QString> cleanDeviceText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression whitespace(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QString cleaned = QString(*text).replace(whitespace, u" "_s).trimmed();
    // Only the whole text counts as unknown: "Unknown" gives none, but "Unknown PC" is kept.
    if (cleaned.isEmpty() || cleaned.toLower() == u"unknown"_s)
        return std::nullopt;
    return cleaned;
}

QString deviceLabelFor(const QString &productLabel, const std::optional<QString> &edition)
{
    QString label = cleanDeviceText(productLabel).value_or(u"Orvel cihazı"_s);
    const std::optional<QString> cleanedEdition = cleanDeviceText(edition);
    // "Orvel Windows" with "Windows 11 Pro" becomes "Orvel Windows · Windows 11 Pro"; a label that
    // already contains the edition, in any case, stays as it is.
    if (cleanedEdition && !label.toLower().contains(cleanedEdition->toLower()))
        label += u" · "_s + *cleanedEdition;
    return limitCodePoints(label);
}

} // namespace detail

std::shared_future<QString> SyncDeviceLabel::resolve(const QString &productLabel, const QString &deviceId)
{
    static std::mutex mutex;
    static QMap<QString, std::shared_future<QString>> resolved;
    // The null character keeps the two parts apart, so "ab" with "c" and "a" with "bc" get
    // different keys.
    const QString key = productLabel + QChar(u'\0') + deviceId;
    const std::lock_guard guard(mutex);
    auto found = resolved.find(key);
    // A deferred task runs at the first get or wait, on that caller's thread, so the mutex guards
    // only the map and is not held for the work. The label is captured by value because the task
    // may outlive this call's arguments.
    if (found == resolved.end())
        found = resolved.insert(key, std::async(std::launch::deferred, [productLabel] {
                                         return detail::deviceLabelFor(productLabel, windowsEditionName());
                                     }).share());
    return *found;
}

QString SyncDeviceLabel::displayName(const QString &deviceId, const std::optional<QString> &deviceName)
{
    return detail::cleanDeviceText(deviceName).value_or(u"Adsız cihaz"_s) + u" · "_s + shortCode(deviceId);
}

QString SyncDeviceLabel::shortCode(const QString &deviceId)
{
    // Four hex digits allow 65536 codes, so two ids can share one; it helps people tell devices
    // apart and cannot serve as a key.
    const QByteArray digest = QCryptographicHash::hash(deviceId.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest.left(4)).toUpper();
}

SyncDeviceIcon SyncDeviceLabel::iconFor(const std::optional<QString> &deviceName, bool revoked)
{
    if (revoked)
        return SyncDeviceIcon::unlinked;
    // The words below are in lower case, so the name is lowered to match.
    const QString name = deviceName.value_or(QString()).toLower();
    const auto any = [&](std::initializer_list<const char16_t *> words) {
        for (const char16_t *word : words)
            if (name.contains(QStringView(word)))
                return true;
        return false;
    };
    // The first match wins, so order matters: "Android tablet" gets the tablet icon because this
    // test precedes the one for android. A missing or unmatched name ends at the general icon.
    if (any({u"tablet", u"ipad"}))
        return SyncDeviceIcon::tablet;
    if (any({u"iphone"}))
        return SyncDeviceIcon::iphone;
    if (any({u"android", u"telefon"}))
        return SyncDeviceIcon::android;
    if (any({u"windows", u"macos", u"macbook", u"imac"}))
        return SyncDeviceIcon::computer;
    return SyncDeviceIcon::devices;
}

} // namespace orvel
