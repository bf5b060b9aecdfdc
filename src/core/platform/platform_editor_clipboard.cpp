/*
 * Translates between the editor's clipboard data and the loosely typed values the channel carries,
 * and turns to the plain-text clipboard only when the channel throws MissingClipboardHandler. Both
 * directions check the type of an answer before using it.
 */
#include "core/platform/platform_editor_clipboard.h"

#include <QMetaType>

namespace orvel {
namespace {

std::optional<QString> textEntry(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // A missing key gives an invalid variant and ends here too, while an empty string still counts
    // as an entry.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

PlatformEditorClipboard::PlatformEditorClipboard(EditorClipboardChannel &channel, PlainTextClipboard &plainText)
    : _channel(channel), _plainText(plainText)
{
}

bool PlatformEditorClipboard::write(const EditorClipboardData &data)
{
    const QString text = data.text.value_or(QString());
    // An absent HTML form travels as an invalid variant under its key, which keeps it distinct
    // from an empty HTML text.
    QVariantMap arguments{{QStringLiteral("text"), text},
                          {QStringLiteral("html"), data.html ? QVariant(*data.html) : QVariant()}};
    try {
        const QVariant answer = _channel.invokeMethod(QStringLiteral("write"), arguments);
        // Without the type check, toBool would also take a number or a text such as "1" for
        // success.
        return answer.typeId() == QMetaType::Bool && answer.toBool();
    } catch (const MissingClipboardHandler &) {
        _plainText.setText(text);
        return !data.html.has_value();
    }
}

EditorClipboardData PlatformEditorClipboard::read()
{
    QVariant answer;
    try {
        answer = _channel.invokeMethod(QStringLiteral("read"));
    } catch (const MissingClipboardHandler &) {
        return {.text = _plainText.text(), .html = std::nullopt, .htmlAvailable = false};
    }
    if (answer.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = answer.toMap();
    const QVariant available = map.value(QStringLiteral("htmlAvailable"));
    return {.text = textEntry(map, QStringLiteral("text")),
            .html = textEntry(map, QStringLiteral("html")),
            .htmlAvailable = available.typeId() == QMetaType::Bool && available.toBool()};
}

} // namespace orvel
