/*
 * Covers the settings a device needs before it talks to the sync server: whether the network is
 * allowed, which server address is acceptable, which capabilities are announced, and how devices
 * are named and pictured. Most tests are tables run through one static function, with a trace
 * naming the failing row. The environment switch is tested twice, once on a map passed in and once
 * through the process environment that the argument-free calls read.
 */
#include "sync/config/sync_account_config.h"
#include "sync/config/sync_device_label.h"
#include "sync/config/sync_release_gate.h"
#include "sync/failures/sync_exceptions.h"

#include "scoped_environment_variable.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(SyncAccountConfig, NetworkSwitchIsTrimmedAndExact)
{
    // Only the value 1, after trimming, switches the network off. Words such as "true" leave it
    // on, as does a variable that is absent.
    const struct {
        std::optional<QString> value;
        bool enabled;
    } cases[] = {{u" 1 "_s, false}, {u"1"_s, false}, {u"true"_s, true}, {u"0"_s, true}, {u""_s, true}, {{}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.value_or(u"<absent>"_s).toStdString());
        QHash<QString, QString> environment;
        // An absent value stays out of the map altogether, so a missing key is tested apart from a
        // key with an empty value.
        if (c.value)
            environment.insert(u"ORVEL_DISABLE_NETWORK"_s, *c.value);
        EXPECT_EQ(SyncAccountConfig::resolveRuntimeEnabled(environment), c.enabled);
    }
}

TEST(SyncAccountConfig, GivesNoServerWhileTheNetworkIsSwitchedOff)
{
    {
        // The block ends this override before the next one starts, so the two never overlap. The
        // tab after the 1 has to be trimmed like a blank.
        const testing::ScopedEnvironmentVariable off("ORVEL_DISABLE_NETWORK", QByteArray(" 1\t"));
        EXPECT_FALSE(SyncAccountConfig::enabled());
        try {
            SyncAccountConfig::requireBaseUri();
            ADD_FAILURE();
        } catch (const SyncAccountConfigurationException &error) {
            EXPECT_EQ(error.message(), u"Deneysel Orvel Sync bu derlemede kapalı."_s);
        }
    }
    // The switch has to be absent for this half, whatever the shell that runs the tests has set.
    const testing::ScopedEnvironmentVariable on("ORVEL_DISABLE_NETWORK", std::nullopt);
    EXPECT_EQ(SyncAccountConfig::requireBaseUri(), QUrl(SyncAccountConfig::serverAddress()));
}

TEST(SyncAccountConfig, AcceptsOnlyABareHttpsRoot)
{
    const struct {
        const char *address;
        const char *refusal; // null: accepted
    } cases[] = {
        {"https://sync.example.test", nullptr},
        {" https://sync.example.test/ ", nullptr},
        {"https://sync.example.test:8443", nullptr},
        {"not a url", "Orvel Sync sunucu adresi geçersiz."},
        {"https://", "Orvel Sync sunucu adresi geçersiz."},
        {"http://sync.example.test", "Orvel Sync adresi HTTPS olmalı. HTTP yalnızca özel yerel test derlemesinde kullanılabilir."},
        {"https://user@sync.example.test", "Orvel Sync adresi yalnızca güvenli sunucu kökünü içermeli."},
        {"https://sync.example.test/api", "Orvel Sync adresi yalnızca güvenli sunucu kökünü içermeli."},
        {"https://sync.example.test/?a=1", "Orvel Sync adresi yalnızca güvenli sunucu kökünü içermeli."},
        {"https://sync.example.test/#top", "Orvel Sync adresi yalnızca güvenli sunucu kökünü içermeli."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        try {
            const QUrl uri = SyncAccountConfig::validateBaseUri(QString::fromUtf8(c.address));
            EXPECT_EQ(c.refusal, nullptr) << uri.toString().toStdString();
        } catch (const SyncAccountConfigurationException &error) {
            // ASSERT leaves the test when an address that should pass is refused, so the
            // comparison below always has an expected message.
            ASSERT_NE(c.refusal, nullptr) << error.message().toStdString();
            EXPECT_EQ(error.message(), QString::fromUtf8(c.refusal));
        }
    }
    // The address used when none is passed must satisfy the same rules.
    EXPECT_NO_THROW(SyncAccountConfig::validateBaseUri());
}

TEST(SyncReleaseGate, ReleasesEveryCapabilityInHeaderOrder)
{
    // The count is fixed, so adding or removing a capability has to be matched here.
    EXPECT_EQ(SyncReleaseGate::capabilities().size(), 20);
    for (const QString &name : SyncReleaseGate::capabilities())
        EXPECT_TRUE(SyncReleaseGate().isCapabilityReleased(name));
    // The gate also answers yes for a name outside its list and for no name at all.
    EXPECT_TRUE(SyncReleaseGate().isCapabilityReleased(u"not-in-the-list-v9"_s));
    EXPECT_TRUE(SyncReleaseGate().isCapabilityReleased(std::nullopt));
    const QString header = SyncReleaseGate().releasedCapabilityList();
    EXPECT_TRUE(header.startsWith(u"routine-target-history-v1,task-recurrence-v1,task-organization-v1,"_s));
    EXPECT_TRUE(header.endsWith(u",creator-flex-columns-v1,notes-v1,notes-links-v1"_s));
    EXPECT_FALSE(header.contains(u' '));
}

TEST(SyncDeviceLabel, AppendsAReadableEditionOnce)
{
    const QString longLabel = QString(127, u'a') + u" xy"_s; // 130 code points, a blank at 128
    // "WINDOWS" is found in the product name regardless of case and is not appended, whereas
    // "Windows 11 Pro" shares a word with it but is not contained as a whole. In the cut row the
    // first 128 code points are 127 letters and the blank, and trimming after the cut leaves 127.
    const struct {
        const char *name;
        QString product;
        std::optional<QString> edition;
        QString label;
    } cases[] = {
        {"no edition", u"Orvel Windows"_s, std::nullopt, u"Orvel Windows"_s},
        {"unknown", u"Orvel Windows"_s, u"UnKnown"_s, u"Orvel Windows"_s},
        {"blank", u"Orvel Windows"_s, u"  \t "_s, u"Orvel Windows"_s},
        {"edition", u"Orvel Windows"_s, u"Windows 11 Pro"_s, u"Orvel Windows · Windows 11 Pro"_s},
        {"contained", u"Orvel Windows"_s, u"WINDOWS"_s, u"Orvel Windows"_s},
        {"white space runs", u"Orvel Windows"_s, u"Windows\t11  Home"_s, u"Orvel Windows · Windows 11 Home"_s},
        {"blank product", u"  "_s, std::nullopt, u"Orvel cihazı"_s},
        {"cut to 128 and trimmed", longLabel, std::nullopt, QString(127, u'a')},
        {"exactly 128", QString(128, u'x'), std::nullopt, QString(128, u'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::deviceLabelFor(c.product, c.edition), c.label);
    }
}

TEST(SyncDeviceLabel, ThisDeviceRegistersUnderTheProductLabel)
{
    // Only the start is compared, because the edition behind it depends on the machine running the
    // test.
    const QString label = SyncDeviceLabel::resolve(u"Orvel Windows"_s, u"device-1"_s).get();
    EXPECT_TRUE(label.startsWith(u"Orvel Windows"_s));
    // A different device id gives the same label, so the id plays no part in it.
    EXPECT_EQ(SyncAccountConfig::resolveDeviceName(u"device-2"_s), label);
}

TEST(SyncDeviceLabel, NamesCodesAndIcons)
{
    // One known code is pinned so that a change in how it is derived shows; the loop below checks
    // only the form, including an id with a non-ASCII letter.
    EXPECT_EQ(SyncDeviceLabel::shortCode(u"abc"_s), u"BA78"_s);
    const QRegularExpression hex(u"^[0-9A-F]{4}$"_s);
    for (const QString &id : {u"a"_s, u"device-ğ"_s, u"3f1c"_s})
        EXPECT_TRUE(hex.match(SyncDeviceLabel::shortCode(id)).hasMatch());
    // A blank name and "unknown" in any case fall back to the unnamed label. A real name is
    // trimmed and its inner white space runs become one blank, and the code follows in either
    // case.
    EXPECT_EQ(SyncDeviceLabel::displayName(u"abc"_s, u"   "_s), u"Adsız cihaz · BA78"_s);
    EXPECT_EQ(SyncDeviceLabel::displayName(u"abc"_s, u"UNKNOWN"_s), u"Adsız cihaz · BA78"_s);
    EXPECT_EQ(SyncDeviceLabel::displayName(u"abc"_s, u" Ofis\t PC "_s), u"Ofis PC · BA78"_s);

    // The order of the checks matters: a revoked device is unlinked even though its name says
    // iPhone, and "Android Tablet" counts as a tablet before it counts as Android. A name that
    // matches nothing and a missing name both give the general icon.
    const struct {
        std::optional<QString> name;
        bool revoked;
        SyncDeviceIcon icon;
    } icons[] = {
        {u"Ayşe'nin iPhone'u"_s, true, SyncDeviceIcon::unlinked},
        {u"iPad Air"_s, false, SyncDeviceIcon::tablet},
        {u"Android Tablet"_s, false, SyncDeviceIcon::tablet},
        {u"iPhone 15"_s, false, SyncDeviceIcon::iphone},
        {u"Telefonum"_s, false, SyncDeviceIcon::android},
        {u"MacBook Pro"_s, false, SyncDeviceIcon::computer},
        {u"Orvel Windows"_s, false, SyncDeviceIcon::computer},
        {u"Buzdolabı"_s, false, SyncDeviceIcon::devices},
        {std::nullopt, false, SyncDeviceIcon::devices},
    };
    for (const auto &c : icons) {
        SCOPED_TRACE(c.name.value_or(u"<none>"_s).toStdString());
        EXPECT_EQ(SyncDeviceLabel::iconFor(c.name, c.revoked), c.icon);
    }
}

} // namespace
} // namespace orvel
