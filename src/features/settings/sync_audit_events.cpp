#include "features/settings/sync_audit_events.h"

#include "ui/widgets/orvel_icons.h"

#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

QString auditEventLabel(const QString &eventType)
{
    static const QHash<QString, QString> labels{
        {u"account_bootstrapped"_s, u"Deneme hesabı oluşturuldu"_s},
        {u"account_registered"_s, u"Hesap oluşturuldu"_s},
        {u"session_login"_s, u"Hesaba giriş yapıldı"_s},
        {u"credentials_claimed"_s, u"Hesap güvenceye alındı"_s},
        {u"password_changed"_s, u"Parola değiştirildi"_s},
        {u"password_reset"_s, u"Parola sıfırlandı"_s},
        {u"email_verified"_s, u"E-posta doğrulandı"_s},
        {u"pairing_code_created"_s, u"Cihaz eşleme kodu oluşturuldu"_s},
        {u"device_paired"_s, u"Yeni cihaz eşlendi"_s},
        {u"device_revoked"_s, u"Cihaz erişimi iptal edildi"_s},
        {u"device_purged"_s, u"Cihaz kalıcı olarak kaldırıldı"_s},
        {u"refresh_token_reuse_detected"_s, u"Oturum güvenlik nedeniyle kapatıldı"_s},
        {u"account_export_requested"_s, u"Hesap verileri indirildi"_s},
    };
    return labels.value(eventType, u"Hesap güvenlik hareketi"_s);
}

QString shortAuditDeviceId(const QString &deviceId)
{
    return deviceId.size() > 12 ? deviceId.left(8) + u"…"_s : deviceId;
}

QString syncLocalDateTime(const Instant &at)
{
    const Instant local = at.toLocal();
    const QChar zero(u'0');
    return u"%1.%2.%3 %4:%5"_s.arg(local.day(), 2, 10, zero)
        .arg(local.month(), 2, 10, zero)
        .arg(local.year())
        .arg(local.hour(), 2, 10, zero)
        .arg(local.minute(), 2, 10, zero);
}

SyncAccountAuditEventsPage::SyncAccountAuditEventsPage(const std::vector<SyncAccountAuditEvent> &events,
                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"sync-audit-events-page"_s);
    setWindowTitle(u"Hesap hareketleri"_s);
    auto *outer = new QHBoxLayout(this);
    auto *body = new QWidget;
    body->setMaximumWidth(720);
    outer->addWidget(body);
    auto *column = new QVBoxLayout(body);
    auto *title = new QLabel(u"Hesap hareketleri"_s);
    title->setObjectName(u"sync-audit-title"_s);
    QFont heading = title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    heading.setBold(true);
    title->setFont(heading);
    column->addWidget(title);
    if (events.empty()) {
        auto *empty = new QLabel(u"Henüz kayıtlı bir hesap hareketi yok."_s);
        empty->setObjectName(u"sync-audit-empty"_s);
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
        return;
    }
    auto *list = new QListWidget;
    list->setObjectName(u"sync-audit-list"_s);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    const QIcon shield = orvelIcon(OrvelIcon::shield, palette().color(QPalette::Text));
    for (const SyncAccountAuditEvent &event : events) {
        QString subtitle = syncLocalDateTime(event.createdAt);
        if (event.actorDeviceId)
            subtitle += u" · "_s + shortAuditDeviceId(*event.actorDeviceId);
        auto *item = new QListWidgetItem(shield, auditEventLabel(event.eventType) + u'\n' + subtitle);
        item->setData(Qt::UserRole, subtitle);
        list->addItem(item);
    }
    column->addWidget(list, 1);
}

} // namespace orvel
