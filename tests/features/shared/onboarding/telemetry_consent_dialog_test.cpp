/*
 * Shows the telemetry question over a window and checks its texts, its layout and the answers it
 * gives back. OpenConsent opens the dialog and stores each callback value in a list, so a test can
 * tell no answer, one answer and repeated answers apart. The first test reads the content from top
 * to bottom, the second shrinks the dialog, and the last tries to dismiss it before pressing a
 * button. Only the button press may produce a result and remove the dialog.
 */
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/widget_screenshot.h"
#include "features/shared/onboarding/telemetry_consent_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The bullet sign is part of each label's text, and the order counts, because the first test
// compares these with the labels as they stand on screen.
const QStringList kCollected{
    u"• Rastgele uygulama kurulum kimliği"_s,
    u"• Cihaz modeli ve türü, işletim sistemi ve Orvel sürümü"_s,
    u"• Açılış, oturum ve ekran/özellik kullanım sayaçları"_s,
    u"• Açılış süresi ve ekran akıcılığı ölçümleri"_s,
    u"• İçerik içermeyen hata ve Sync sonuç sayaçları"_s,
};

// The question over a window, with what came back written down.
struct OpenConsent {
    OpenConsent()
    {
        window.resize(1000, 720);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The callback writes into this object, so it must not be moved or copied while the dialog
        // is open.
        dialog = showTelemetryConsentDialog(&window, [this](std::optional<bool> choice) { results.push_back(choice); });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    template <class W = QLabel>
    W *find(const QString &name) const
    {
        // Needs a live dialog, as the pointer is used without a check; after the dialog is deleted
        // only the pointer itself may be tested.
        return dialog->findChild<W *>(name);
    }
    QString text(const QString &name) const { return find(name)->text(); }

    QWidget window;
    QPointer<QDialog> dialog;
    // A list rather than a single value, so that a second callback would show up as an extra
    // entry.
    std::vector<std::optional<bool>> results;
};

TEST(TelemetryConsentDialog, AsksWithTheTextsInOrderAndTheRefusalBeforeTheConsent)
{
    const testing::ScopedApplicationTheme theme(OrvelTheme::light());
    OpenConsent consent;
    ASSERT_TRUE(consent.dialog);
    EXPECT_EQ(consent.dialog->objectName(), u"telemetry-consent-dialog"_s);
    EXPECT_EQ(consent.dialog->parentWidget(), &consent.window);
    EXPECT_FALSE(consent.find(u"telemetry-consent-icon"_s)->pixmap().isNull());
    EXPECT_EQ(consent.text(u"telemetry-consent-title"_s), u"İsteğe bağlı kullanım ve performans verileri"_s);
    EXPECT_EQ(consent.text(u"telemetry-consent-intro"_s),
              u"İzin verirseniz Orvel’i iyileştirmek, hangi özelliklerin faydalı olduğunu anlamak ve teknik sorunları "
              "teşhis etmek için hesabınızla ilişkilendirilmeyen ölçümler toplarız."_s);
    EXPECT_EQ(consent.text(u"telemetry-consent-excluded"_s),
              u"Görev, rutin, kategori, not, arama, bütçe veya Creator içeriği; e-posta ve hesap bilgileri; eşitlenen "
              "kayıtlar; konum, reklam kimliği, seri numarası, IMEI ve ham hata metni telemetri verisine eklenmez."_s);
    EXPECT_EQ(consent.text(u"telemetry-consent-retention"_s),
              u"Kurulum bazlı ayrıntılı günlük ölçümler en fazla 90 gün yurt dışındaki Orvel sunucusunda tutulur. İzin "
              "vermemeniz Orvel’i sınırlamaz. İzninizi Ayarlar’dan istediğiniz zaman geri çekebilirsiniz."_s);

    // Top to bottom: intro, the bold heading and its five lines, the bold heading and its text, the retention.
    QWidget *content = consent.find<QWidget>(u"telemetry-consent-content"_s);
    ASSERT_TRUE(content);
    QList<QLabel *> labels = content->findChildren<QLabel *>();
    // findChildren() follows the object tree and not the screen, hence the sort by position. y()
    // is relative to a label's parent, so this comparison holds for labels that share one.
    std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
    QStringList order;
    for (const QLabel *label : labels)
        order << label->text();
    // Ten texts in all: the intro, a heading, five collected items, a heading, the excluded data
    // and the retention. A label added to the content also has to be added here.
    const QStringList expected = QStringList{consent.text(u"telemetry-consent-intro"_s), u"Toplananlar"_s}
                                 << kCollected << u"Toplanmayanlar"_s << consent.text(u"telemetry-consent-excluded"_s)
                                 << consent.text(u"telemetry-consent-retention"_s);
    EXPECT_EQ(order, expected);
    for (const QLabel *label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        const bool heading = label->text() == u"Toplananlar"_s || label->text() == u"Toplanmayanlar"_s;
        EXPECT_EQ(label->font().bold(), heading);
    }
    EXPECT_LE(content->width(), 560);
    EXPECT_GE(content->width(), 480); // the text gets the width it may have, not a narrow column

    auto *deny = consent.find<QPushButton>(u"telemetry-consent-deny"_s);
    auto *grant = consent.find<QPushButton>(u"telemetry-consent-grant"_s);
    ASSERT_TRUE(deny && grant);
    EXPECT_EQ(deny->text(), u"İzin verme"_s);
    EXPECT_EQ(grant->text(), u"İzin ver"_s);
    // Both corners are mapped into the dialog, so the comparison holds whatever widgets the
    // buttons are nested in.
    EXPECT_LT(deny->mapTo(consent.dialog, QPoint()).x(), grant->mapTo(consent.dialog, QPoint()).x());
    EXPECT_TRUE(grant->isDefault());
    EXPECT_TRUE(testing::saveScreenshot(*consent.dialog, u"telemetry_consent_dialog"_s));
}

TEST(TelemetryConsentDialog, ScrollsItsContentInAShortDialog)
{
    OpenConsent consent;
    // Only the height shrinks. Keeping the width leaves the line breaks alone, so the overflow
    // comes from the missing height.
    consent.dialog->resize(consent.dialog->width(), 320);
    QCoreApplication::processEvents();
    auto *scroll = consent.find<QScrollArea>(u"telemetry-consent-scroll"_s);
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(consent.find<QPushButton>(u"telemetry-consent-grant"_s)->isVisible()); // the actions stay in view
}

// Only a choice ends it: it is the question of the first start and of the settings switch.
TEST(TelemetryConsentDialog, GivesTheChoiceAndIgnoresEscapeAndTheWindowClose)
{
    struct Case {
        const char *name;
        const char *button;
        // Has the callback's own type, so it can be compared directly with the recorded list.
        std::optional<bool> result;
    };
    const Case cases[] = {
        {"İzin ver", "telemetry-consent-grant", true},
        {"İzin verme", "telemetry-consent-deny", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenConsent consent;
        // Escape is sent to the native window, as a key press from the platform would be, while
        // close() takes the path of the window's close button. Both run in turn on the same
        // dialog.
        const std::function<void()> dismissals[] = {
            [&] { QTest::keyClick(consent.dialog->windowHandle(), Qt::Key_Escape); },
            [&] { consent.dialog->close(); },
        };
        for (const auto &dismiss : dismissals) {
            dismiss();
            QCoreApplication::processEvents();
            // The pointer check catches a deleted dialog and isVisible() a hidden one. These are
            // fatal assertions because the next dismissal and the click below use the dialog.
            ASSERT_TRUE(consent.dialog && consent.dialog->isVisible());
            // Nothing may be reported at all: an empty optional would count as an entry too.
            ASSERT_TRUE(consent.results.empty());
        }

        QTest::mouseClick(consent.find<QPushButton>(QString::fromLatin1(c.button)), Qt::LeftButton);
        // Exactly one entry is expected, so neither dismissal nor the click may have added
        // another.
        EXPECT_EQ(consent.results, std::vector<std::optional<bool>>{c.result});
        // Deletion through deleteLater() waits for this event, and the pointer turns null only
        // after it is delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(consent.dialog);
    }
}

} // namespace
} // namespace orvel
