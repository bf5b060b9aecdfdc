/*
 * Drives the sync account card against a test server, from signing in and registering to devices,
 * export, failures and deleting the account. An AccountDevice is one installation with its own
 * database and controller; a CardHarness puts the card over it in a window and stands in for the
 * callbacks the program would supply. A typical test clicks a button by name, waits for the
 * dialog, fills it in and waits for a message or a controller state. Where it matters, the
 * server's recorded requests show whether anything was sent. Codes that would come by email are
 * read from the server's store.
 */
#include "features/settings/sync_account_settings_card.h"
#include "features/settings/sync_credentials_dialog.h"
#include "features/shared/widgets/alert_dialog.h"

#include "process_events_until.h"
#include "providers/provider_test_support.h"
#include "services/sync_account/sync_account_fixture.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"

#include "data/repositories/sqlite_task_repository.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::AccountDevice;
using testing::kAccountPassword;

// The card over one installation's real controller, in a window with its snack bar.
struct CardHarness {
    // Borrowed from the test, so the device has to be declared before the harness and outlive it.
    AccountDevice &device;
    QTemporaryDir exports;
    // Answers the card's question for a place to save; empty plays a cancelled dialog. It is read
    // at each click, so a test can change it in between.
    std::optional<QString> exportPath;
    // Goes up when the card reports that synced data changed. The tests compare it with exactly 1,
    // so a report too many fails as well.
    int dataChanged = 0;
    // The card hands its pages over instead of showing them, which makes the harness their owner:
    // it deletes them in the destructor.
    std::vector<QWidget *> pages;
    std::shared_ptr<SyncIntervalController> interval;
    std::unique_ptr<QWidget> window;
    // Not deleted here, as the card belongs to the window's widget tree.
    SyncAccountSettingsCard *card = nullptr;
    QStringList messages;

    // A device that already has a controller is left as it is. A test can thus sign in first and
    // open the card on an account, or pass a fresh device and begin signed out.
    explicit CardHarness(AccountDevice &d) : device(d)
    {
        if (!device.controller)
            device.start();
        interval = std::make_shared<SyncIntervalController>(device.db.database());
        card = new SyncAccountSettingsCard(
            device.controller,
            {.onDataChanged = [this] { ++dataChanged; },
             .chooseExportPath = [this](QWidget *, const QString &, const QString &,
                                        std::function<void(std::optional<QString>)> chosen) { chosen(exportPath); },
             .openPage = [this](QWidget *, QWidget *page) { pages.push_back(page); },
             .interval = interval});
        window = testing::showInWindow(card, QSize(900, 760));
        // The expiry function is dropped, so a message stays until another replaces it and can
        // still be read after a long wait.
        SnackBarOverlay::install(window.get(), [](std::chrono::milliseconds, std::function<void()>) {});
        testing::settle();
    }
    // The handed-over pages are deleted first, while the card that made them still exists; then
    // the window goes and its leftover events run.
    ~CardHarness()
    {
        for (QWidget *page : pages)
            delete page;
        window.reset();
        testing::settle();
    }
    template <class W = QWidget>
    W *find(const QString &name) const
    {
        return window->findChild<W *>(name);
    }
    // A missing label reads as an empty string, so a comparison fails with a readable difference
    // instead of a crash.
    QString text(const QString &name) const
    {
        const QLabel *label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    QString message() const { return SnackBarOverlay::of(card).currentMessage(); }
    // The checks come first because clicking a disabled button would silently do nothing. A failed
    // ASSERT leaves only this function, and the test goes on with the failure recorded.
    void click(const QString &name)
    {
        QAbstractButton *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
        testing::settle();
    }
    // Waits for a visible dialog of that name, as some appear only after the server has answered.
    // Hidden ones from an earlier step are passed over, and null comes back when the wait runs
    // out, hence the callers' ASSERT_NE.
    QDialog *dialog(const QString &name) const
    {
        QDialog *shown = nullptr;
        testing::processEventsUntil([&] {
            for (QDialog *d : window->findChildren<QDialog *>(name))
                if (d->isVisible())
                    shown = d;
            return shown != nullptr;
        });
        return shown;
    }
    // Both busy and loading count as work in progress. Buttons are used only after this holds,
    // since click() insists on an enabled one.
    bool idle() const
    {
        const SyncAccountState &s = device.state();
        return s.phase != SyncAccountPhase::busy && s.phase != SyncAccountPhase::loading;
    }
    void waitIdle() { EXPECT_TRUE(testing::processEventsUntil([&] { return idle(); }, 30000)); }
    // isVisibleTo() leaves out labels hidden within the window, so only text the user could read
    // is collected.
    QStringList allTexts() const
    {
        QStringList texts;
        for (const QLabel *label : window->findChildren<QLabel *>())
            if (label->isVisibleTo(window.get()))
                texts << label->text();
        return texts;
    }
};

// Replaces the whole content of the field, so typing again after an error needs no clearing. A
// missing field is reported by name, and the rest of the test still runs.
void type(QDialog *dialog, const QString &field, const QString &text)
{
    QLineEdit *edit = dialog->findChild<QLineEdit *>(field);
    ASSERT_NE(edit, nullptr) << field.toStdString();
    edit->setText(text);
}

// Takes its server and account helpers from the shared fixture and adds only the sign-in that many
// tests begin with.
class SyncAccountSettingsCardTest : public testing::SyncAccountTest {
protected:
    // An installation signed in to a new confirmed account "ada@example.com".
    void signInToANewAccount(AccountDevice &device)
    {
        registerAccount(u"ada@example.com"_s);
        device.start();
        ASSERT_TRUE(device.await(device.controller->login(u"ada@example.com"_s, kAccountPassword)));
    }
};

// Without an account the card offers ways in and nothing that needs one: the sync button must not
// exist at all, rather than be disabled.
TEST_F(SyncAccountSettingsCardTest, SignedOutShowsTheEntryAndItsNotes)
{
    AccountDevice device(server);
    CardHarness h(device);
    EXPECT_EQ(h.text(u"sync-card-title"_s), u"Orvel Sync · Deneysel Sync V1"_s);
    EXPECT_EQ(h.text(u"sync-card-summary"_s), u"Hesapla oturum açılmadı."_s);
    EXPECT_EQ(h.text(u"sync-entry-title"_s), u"Orvel Sync’i nasıl kullanmak istersiniz?"_s);
    EXPECT_EQ(h.text(u"sync-card-limit"_s),
              u"En fazla 5 cihaz. Orvel Sync (Bulut), sınırlı sayıda kullanıcı için 1 Ocak 2027’ye kadar ücretsizdir."_s);
    for (const QString &entry : {u"sync-entry-sign-in"_s, u"sync-entry-register"_s})
        EXPECT_TRUE(h.find<QAbstractButton>(entry)->isEnabled()) << entry.toStdString();
    EXPECT_EQ(h.find(u"sync-card-sync-now"_s), nullptr);
    EXPECT_EQ(h.find(u"sync-card-spinner"_s), nullptr) << "an idle card shows no spinner";
    EXPECT_TRUE(testing::saveScreenshot(*h.window, u"sync_card_signed_out"_s));
}

// The tiles kept the dark theme's colours in their style sheets until a restart, their titles
// then dark on dark.
TEST_F(SyncAccountSettingsCardTest, TheTilesFollowASwitchToTheLightTheme)
{
    // The two scoped themes nest: light is laid over dark halfway through, and at the end of the
    // test they are undone in reverse order.
    const testing::ScopedApplicationTheme dark{OrvelTheme::dark()};
    AccountDevice device(server);
    CardHarness h(device);
    // Works out the tile's fill from the theme's colours, so the test looks for the expected
    // colour name in the style sheet without a fixed value of its own.
    const auto fill = [](const OrvelTheme &theme) {
        return mixColors(theme.colors().surface, OrvelTheme::primary(), 0.22).name();
    };
    // If both themes gave the same colour, the checks below could not tell an updated tile from a
    // stale one.
    ASSERT_NE(fill(OrvelTheme::dark()), fill(OrvelTheme::light()));
    EXPECT_TRUE(h.find<QPushButton>(u"sync-entry-sign-in"_s)->styleSheet().contains(fill(OrvelTheme::dark())));

    const testing::ScopedApplicationTheme light{OrvelTheme::light()};
    testing::settle();
    // Looked up again after the switch, in case the card replaced its tiles; the earlier pointer
    // might then be gone.
    const QPushButton *tile = h.find<QPushButton>(u"sync-entry-sign-in"_s);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->styleSheet().contains(fill(OrvelTheme::light()))) << tile->styleSheet().toStdString();
    EXPECT_TRUE(testing::saveScreenshot(*h.window, u"sync_card_light_after_dark"_s));
}

// Follows registration through both dialogs: the form stays locked until both boxes are ticked,
// and the account exists only after the code is entered.
TEST_F(SyncAccountSettingsCardTest, RegistrationTakesBothTicksAndTheCodeFromTheEmail)
{
    AccountDevice device(server);
    CardHarness h(device);
    h.click(u"sync-entry-register"_s);
    QDialog *step1 = h.dialog(u"sync-credentials-dialog"_s);
    ASSERT_NE(step1, nullptr);
    EXPECT_EQ(step1->windowTitle(), u"1/2 · Orvel Sync hesabı oluştur"_s);
    // The privacy address was plain text after "Hesap oluşturmadan önce", read as one unfinished
    // sentence: it is a link now, under a heading.
    const auto *heading = step1->findChild<QLabel *>(u"sync-credentials-privacy-heading"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->font().bold());
    auto *address = step1->findChild<QLabel *>(u"sync-credentials-privacy-address"_s);
    ASSERT_NE(address, nullptr);
    QSignalSpy followed(address, &QLabel::linkActivated);
    // The click lands 8 pixels from the left edge at half height, on the start of the text. The
    // middle of a wide label could be empty space beside the link.
    QTest::mouseClick(address, Qt::LeftButton, {}, QPoint(8, address->height() / 2));
    ASSERT_EQ(followed.size(), 1);
    EXPECT_EQ(followed.front().front().toString(), syncPrivacyPolicyAddress());
    auto *submit = step1->findChild<QAbstractButton *>(u"sync-credentials-submit"_s);
    // The blanks around the address are deliberate; the request checked further down must carry it
    // without them.
    type(step1, u"sync-credentials-email"_s, u"  yeni@example.com "_s);
    type(step1, u"sync-credentials-password"_s, kAccountPassword);
    EXPECT_FALSE(submit->isEnabled());
    step1->findChild<QCheckBox *>(u"sync-credentials-privacy"_s)->setChecked(true);
    EXPECT_FALSE(submit->isEnabled()) << "one tick is not enough";
    step1->findChild<QCheckBox *>(u"sync-credentials-cross-border"_s)->setChecked(true);
    EXPECT_TRUE(submit->isEnabled());
    step1->findChild<QCheckBox *>(u"sync-credentials-privacy"_s)->setChecked(false);
    EXPECT_FALSE(submit->isEnabled()) << "unticking disables it again";
    // Enter is a second way to submit, so it is tried apart from the disabled button.
    QTest::keyClick(step1->findChild<QLineEdit *>(u"sync-credentials-password"_s), Qt::Key_Return);
    EXPECT_TRUE(step1->isVisible()) << "Enter does nothing while a box is unticked";
    step1->findChild<QCheckBox *>(u"sync-credentials-privacy"_s)->setChecked(true);
    EXPECT_TRUE(testing::saveScreenshotWith(*h.window, *step1, u"sync_dialog_registration"_s));
    submit->click();

    QDialog *step2 = h.dialog(u"sync-registration-code-dialog"_s);
    ASSERT_NE(step2, nullptr) << "the second step follows the server's answer";
    const auto started = server.requestsTo("POST", "/v1/auth/registrations");
    // A single request also shows that the Enter key pressed earlier sent nothing.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_NE(started[0].body.find("\"email\":\"yeni@example.com\""), std::string::npos) << started[0].body;
    EXPECT_TRUE(step2->findChild<QLabel *>(u"sync-registration-expiry"_s)->text().startsWith(u"Geçerlilik sonu: "_s));
    // Four characters where twelve are wanted: the dialog must stay open and explain, so the user
    // can correct the code.
    type(step2, u"sync-registration-code"_s, u"KISA"_s);
    step2->findChild<QAbstractButton *>(u"sync-registration-submit"_s)->click();
    EXPECT_TRUE(step2->isVisible());
    EXPECT_EQ(step2->findChild<QLabel *>(u"sync-registration-code-error"_s)->text(),
              u"E-postadaki 12 karakterli kodu girin."_s);
    EXPECT_TRUE(testing::saveScreenshotWith(*h.window, *step2, u"sync_dialog_registration_code"_s));
    type(step2, u"sync-registration-code"_s, server.store().latestRegistrationCode(u"yeni@example.com"_s));
    step2->findChild<QAbstractButton *>(u"sync-registration-submit"_s)->click();
    // Waits for the account as well as for rest, because a device that has not registered yet can
    // be idle too. On a timeout the streamed texts show how far it got.
    EXPECT_TRUE(testing::processEventsUntil([&] { return device.state().account.has_value() && h.idle(); }, 30000))
        << device.state().message.value_or(u"-"_s).toStdString() << " " << h.message().toStdString() << " "
        << requestLines().join(u", "_s).toStdString() << " visible " << step2->isVisible();
    // Waited for separately, since the message may follow the change of state a little later.
    EXPECT_TRUE(testing::processEventsUntil([&] { return h.message() == u"Orvel Sync hesabı oluşturuldu."_s; }));
    ASSERT_TRUE(device.state().account);
    EXPECT_EQ(device.state().account->email, u"yeni@example.com"_s);
    EXPECT_EQ(device.session().tokens.has_value(), true);
}

// The form is first refused by its own rules and then accepted, which shows that the same dialog
// can be corrected and sent again.
TEST_F(SyncAccountSettingsCardTest, SignInChecksThePasswordInBytesAndShowsTheAccount)
{
    registerAccount(u"ada@example.com"_s);
    AccountDevice device(server);
    CardHarness h(device);
    h.click(u"sync-entry-sign-in"_s);
    QDialog *dialog = h.dialog(u"sync-credentials-dialog"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Orvel Sync’e giriş yap"_s);
    EXPECT_EQ(dialog->findChild<QCheckBox *>(), nullptr) << "sign-in asks for no acknowledgements";
    auto *submit = dialog->findChild<QAbstractButton *>(u"sync-credentials-submit"_s);
    EXPECT_TRUE(submit->isEnabled());
    type(dialog, u"sync-credentials-email"_s, u"ada-example.com"_s);
    type(dialog, u"sync-credentials-password"_s, u"şşşşş"_s); // 5 characters, 10 bytes
    submit->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel *>(u"sync-credentials-email-error"_s)->text(), u"Geçerli bir e-posta girin."_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"sync-credentials-password-error"_s)->text(),
              u"Parola en az 12 bayt olmalı."_s);
    EXPECT_TRUE(testing::saveScreenshotWith(*h.window, *dialog, u"sync_dialog_sign_in_errors"_s));
    // Both fields were wrong, and both errors were shown from a single click without any login
    // request.
    EXPECT_TRUE(server.requestsTo("POST", "/v1/auth/login").empty()) << "an invalid form never reaches the server";
    type(dialog, u"sync-credentials-email"_s, u" ada@example.com "_s);
    type(dialog, u"sync-credentials-password"_s, kAccountPassword);
    submit->click();
    EXPECT_TRUE(testing::processEventsUntil([&] { return h.message() == u"Giriş yapıldı."_s; }, 30000));
    h.waitIdle();
    EXPECT_EQ(h.text(u"sync-card-account"_s), u"ada@example.com · 1/5 cihaz"_s);
    EXPECT_NE(h.find(u"sync-card-sync-now"_s), nullptr);
    EXPECT_EQ(h.find(u"sync-entry-panel"_s), nullptr);
    EXPECT_TRUE(testing::saveScreenshot(*h.window, u"sync_card_ready"_s));

    // The wait is for exactly one report, so the sign-in before it must not have counted as a
    // change of data.
    h.click(u"sync-card-sync-now"_s);
    EXPECT_TRUE(testing::processEventsUntil([&] { return h.dataChanged == 1; }, 30000))
        << "a successful run by hand refreshes the data views";
}

// Two installations share the server: the first signs in with the password and makes a code, the
// second joins with that code alone.
TEST_F(SyncAccountSettingsCardTest, PairingWithACodeFromAnotherDevice)
{
    registerAccount(u"ada@example.com"_s);
    AccountDevice other(server);
    other.start();
    ASSERT_TRUE(other.await(other.controller->login(u"ada@example.com"_s, kAccountPassword)));
    const std::optional<SyncPairingCode> code = other.await(other.controller->createPairingCode());
    ASSERT_TRUE(code);

    AccountDevice device(server);
    CardHarness h(device);
    h.click(u"sync-entry-pair"_s);
    QDialog *dialog = h.dialog(u"sync-pair-dialog"_s);
    ASSERT_NE(dialog, nullptr);
    // Submitting the empty field must give an error and keep the dialog open, as it is used again
    // below.
    dialog->findChild<QAbstractButton *>(u"sync-pair-submit"_s)->click();
    EXPECT_EQ(dialog->findChild<QLabel *>(u"sync-pair-code-error"_s)->text(),
              u"Diğer cihazda oluşturulan eşleme kodunu girin."_s);
    // Blanks are put around the code, as may happen when it is pasted, and pairing must still
    // succeed.
    type(dialog, u"sync-pair-code"_s, u"  "_s + code->code + u" "_s);
    EXPECT_TRUE(testing::saveScreenshotWith(*h.window, *dialog, u"sync_dialog_pairing"_s));
    dialog->findChild<QAbstractButton *>(u"sync-pair-submit"_s)->click();
    EXPECT_TRUE(testing::processEventsUntil([&] { return h.message() == u"Cihaz Orvel Sync hesabına bağlandı."_s; }, 30000));
    h.waitIdle();
    ASSERT_TRUE(device.state().account);
    EXPECT_EQ(device.state().account->email, u"ada@example.com"_s);
    // The device that made the code and the one that used it.
    EXPECT_EQ(device.state().account->activeDeviceCount, 2);
}

// Resetting takes two dialogs, one for the address and one for code and new password, and ends
// signed out: the user still has to log in.
TEST_F(SyncAccountSettingsCardTest, AForgottenPasswordIsResetWithTheCodeFromTheEmail)
{
    registerAccount(u"ada@example.com"_s);
    AccountDevice device(server);
    CardHarness h(device);
    h.click(u"sync-entry-reset-password"_s);
    QDialog *ask = h.dialog(u"sync-reset-email-dialog"_s);
    ASSERT_NE(ask, nullptr);
    type(ask, u"sync-reset-email"_s, u"ada.example.com"_s);
    // The object name stands for the type here; the cast is needed to reach confirmButton().
    static_cast<AlertDialog *>(ask)->confirmButton()->click();
    EXPECT_EQ(ask->findChild<QLabel *>(u"sync-reset-email-error"_s)->text(), u"Geçerli bir e-posta adresi girin."_s);
    type(ask, u"sync-reset-email"_s, u" ada@example.com "_s);
    static_cast<AlertDialog *>(ask)->confirmButton()->click();

    QDialog *reset = h.dialog(u"sync-reset-password-dialog"_s);
    ASSERT_NE(reset, nullptr) << "the new-password step follows the server's answer";
    type(reset, u"sync-reset-code"_s, server.store().passwordResetCode(u"ada@example.com"_s));
    // One over the limit: 129 letters of one byte each against a maximum of 128 bytes.
    type(reset, u"sync-reset-new-password"_s, QString(129, u'x'));
    static_cast<AlertDialog *>(reset)->confirmButton()->click();
    EXPECT_EQ(reset->findChild<QLabel *>(u"sync-reset-new-password-error"_s)->text(),
              u"Parola en fazla 128 bayt olmalı."_s);
    EXPECT_TRUE(testing::saveScreenshotWith(*h.window, *reset, u"sync_dialog_password_reset"_s));
    // Within the limits: 20 characters, of which ç takes two bytes in UTF-8, make 21 bytes,
    // between 12 and 128.
    const QString replacement = u"yeni-parola-çok-uzun"_s;
    type(reset, u"sync-reset-new-password"_s, replacement);
    static_cast<AlertDialog *>(reset)->confirmButton()->click();
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return h.message() == u"Parola yenilendi. Yeni parolanızla giriş yapın."_s; }, 30000));
    h.waitIdle();
    // The message alone would not prove the change, so the new password is used for a real login.
    EXPECT_TRUE(device.await(device.controller->login(u"ada@example.com"_s, replacement)));
}

// A device is removed in two steps: revoking leaves its tile in the list as cancelled, and only
// purging takes the tile away. The other device signs in first so that the card already lists it
// when opened.
TEST_F(SyncAccountSettingsCardTest, AnotherDeviceIsRevokedThenPurged)
{
    registerAccount(u"ada@example.com"_s);
    AccountDevice other(server);
    other.start();
    ASSERT_TRUE(other.await(other.controller->login(u"ada@example.com"_s, kAccountPassword)));
    AccountDevice device(server);
    device.start();
    ASSERT_TRUE(device.await(device.controller->login(u"ada@example.com"_s, kAccountPassword)));
    CardHarness h(device);
    h.waitIdle();
    server.clearRequests();
    // Tiles are named after the device id, which lets the test pick the other device and not its
    // own.
    const QString otherTile = u"sync-device-"_s + other.deviceId();
    ASSERT_NE(h.find(otherTile), nullptr);

    h.find(otherTile)->findChild<QAbstractButton *>(u"sync-device-revoke"_s)->click();
    QDialog *question = h.dialog(u"sync-revoke-confirm"_s);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), u"Cihaz iptal edilsin mi?"_s);
    question->reject(); // dismissed: nothing happens
    testing::settle();
    // No recorded request may name the other device. Other traffic is allowed, so the list itself
    // need not be empty.
    for (const testing::RecordedRequest &request : server.requests())
        EXPECT_EQ(request.path.find(other.deviceId().toStdString()), std::string::npos) << request.path;

    h.find(otherTile)->findChild<QAbstractButton *>(u"sync-device-revoke"_s)->click();
    question = h.dialog(u"sync-revoke-confirm"_s);
    EXPECT_TRUE(testing::saveScreenshotWith(*h.window, *question, u"sync_dialog_revoke"_s));
    // Relies on the confirming button being the last one among the dialog's children; a button
    // added after it would be clicked instead.
    question->findChildren<QAbstractButton *>().last()->click();
    // The tile is looked up on each round, since the list may be rebuilt once the server has
    // answered. The purge button marks the revoked state.
    EXPECT_TRUE(testing::processEventsUntil([&] {
        const QWidget *tile = h.find(otherTile);
        return tile && tile->findChild<QAbstractButton *>(u"sync-device-purge"_s) && h.idle();
    }, 30000));
    EXPECT_EQ(h.find(otherTile)->findChild<QLabel *>(u"sync-device-subtitle"_s)->text(), u"İptal edildi"_s);

    h.find(otherTile)->findChild<QAbstractButton *>(u"sync-device-purge"_s)->click();
    question = h.dialog(u"sync-purge-confirm"_s);
    ASSERT_NE(question, nullptr);
    question->findChildren<QAbstractButton *>().last()->click();
    EXPECT_TRUE(testing::processEventsUntil([&] { return !h.find(otherTile) && h.idle(); }, 30000));
    EXPECT_EQ(device.state().devices.size(), 1u);
    EXPECT_TRUE(testing::saveScreenshot(*h.window, u"sync_card_after_purge"_s));
}

// Covers the two things the card fetches for the user to read or keep: the list of account events
// and the export file.
TEST_F(SyncAccountSettingsCardTest, AuditEventsAndTheExportWrittenAtTheChosenPlace)
{
    registerAccount(u"ada@example.com"_s);
    AccountDevice device(server);
    device.start();
    ASSERT_TRUE(device.await(device.controller->login(u"ada@example.com"_s, kAccountPassword)));
    CardHarness h(device);
    h.waitIdle();

    h.click(u"sync-card-audit"_s);
    // The page is handed over only once there is something to show, so the test waits for it
    // instead of expecting it right after the click.
    ASSERT_TRUE(testing::processEventsUntil([&] { return !h.pages.empty(); }, 30000));
    QWidget *page = h.pages.front();
    page->resize(760, 420);
    QStringList rows;
    const auto *list = page->findChild<QListWidget *>(u"sync-audit-list"_s);
    ASSERT_NE(list, nullptr);
    // Each item holds several lines and the first is the event's title, so the text is cut at the
    // first line break before comparing.
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text().section(u'\n', 0, 0);
    EXPECT_TRUE(rows.contains(u"Hesap oluşturuldu"_s)) << rows.join(u", "_s).toStdString();
    EXPECT_TRUE(rows.contains(u"Hesaba giriş yapıldı"_s)) << rows.join(u", "_s).toStdString();
    page->show();
    EXPECT_TRUE(testing::saveScreenshot(*page, u"sync_audit_events_page"_s));

    // The server refuses an empty export, so the account gets one change first.
    const SyncTokens tokens = *device.session().tokens;
    // Sent straight through the transport with the session's token, so the change reaches the
    // account without a local task or an outbox row.
    device.transport->push(tokens.accessToken, u"batch-1"_s, tokens.deviceId,
                           {{u"s-1"_s, u"task"_s, u"k"_s, u"upsert"_s, Instant::utc(2026, 8, 20), Json::object(), u"{}"_s}});
    h.exportPath = h.exports.filePath(u"hesap.ndjson"_s);
    h.click(u"sync-card-export"_s);
    EXPECT_TRUE(testing::processEventsUntil([&] { return h.message() == u"Hesap verileri güvenle kaydedildi."_s; }, 30000))
        << h.message().toStdString() << " " << device.state().message.value_or(u"-"_s).toStdString();
    EXPECT_TRUE(QFile::exists(*h.exportPath));
    EXPECT_FALSE(QFile::exists(*h.exportPath + u".part"_s)) << "the partial file is renamed into place";
    QFile written(*h.exportPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Finding the pushed id in the file shows that it holds the account's data and was not merely
    // created.
    EXPECT_TRUE(written.readAll().contains("\"sync_id\":\"s-1\""));

    // Counted before the cancelled attempt, because the successful export above has already made
    // requests to the same path.
    const size_t exportsBefore = server.requestsTo("GET", "/v1/auth/account/export").size();
    h.exportPath.reset();
    h.click(u"sync-card-export"_s);
    EXPECT_EQ(server.requestsTo("GET", "/v1/auth/account/export").size(), exportsBefore)
        << "a cancelled save dialog downloads nothing";
}

// The choice has to survive in two places: in the stored setting and in the card, which is drawn
// again after the change.
TEST_F(SyncAccountSettingsCardTest, TheIntervalChoiceIsStoredAndShown)
{
    AccountDevice device(server);
    CardHarness h(device);
    // The interval is loaded from the database, and until then the box would not show a settled
    // choice.
    ASSERT_TRUE(testing::processEventsUntil([&] { return h.interval->ready(); }));
    auto *choice = h.find<QComboBox>(u"sync-card-interval"_s);
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(0), u"Akıllı · Önerilen"_s);
    EXPECT_EQ(choice->itemText(1), u"Pil tasarrufu"_s);
    EXPECT_EQ(choice->currentIndex(), 0);
    EXPECT_TRUE(choice->isEnabled());

    choice->setFocus();
    // A key press takes the path of a real user, from entry 0 to entry 1; setting the index in
    // code could skip signals that only user input gives.
    QTest::keyClick(choice, Qt::Key_Down);
    EXPECT_TRUE(testing::processEventsUntil([&] { return h.interval->state() == SyncIntervalPreference::powerSaver; }));
    EXPECT_EQ(device.setting(u"orvel_cloud_sync_interval"_s).toText(),
              syncIntervalPreference::toStored(SyncIntervalPreference::powerSaver));
    testing::settle();
    EXPECT_EQ(h.find<QComboBox>(u"sync-card-interval"_s)->currentText(), u"Pil tasarrufu"_s)
        << "the rebuilt card shows the stored choice";
}

// Runs the verification twice, first with a blank code and then with the real one. The second run
// only works if the first left the card usable.
TEST_F(SyncAccountSettingsCardTest, TheEmailIsVerifiedWithTheCodeFromTheEmail)
{
    AccountDevice device(server);
    signInToANewAccount(device);
    // The address is marked on the server alone, so the device learns of it through the refresh
    // that follows. That has to happen before the card is opened.
    server.store().markEmailUnverified(u"ada@example.com"_s);
    device.await(device.controller->refreshAccount());
    CardHarness h(device);
    h.waitIdle();
    EXPECT_EQ(h.text(u"sync-card-account"_s), u"ada@example.com · 1/5 cihaz · E-posta doğrulanmadı"_s);

    // A blank code ends the flow without asking the server.
    h.click(u"sync-card-verify-email"_s);
    QDialog *dialog = h.dialog(u"sync-verify-email-dialog"_s);
    ASSERT_NE(dialog, nullptr);
    // Opening the dialog has already asked the server to send a code, and exactly once.
    EXPECT_EQ(server.requestsTo("POST", "/v1/auth/email-verification/request").size(), 1u);
    type(dialog, u"sync-verify-email-code"_s, u"   "_s);
    static_cast<AlertDialog *>(dialog)->confirmButton()->click();
    EXPECT_TRUE(testing::processEventsUntil([&] { return !dialog->isVisible(); }));
    testing::settle();
    EXPECT_TRUE(server.requestsTo("POST", "/v1/auth/email-verification/confirm").empty());

    h.waitIdle();
    h.click(u"sync-card-verify-email"_s);
    dialog = h.dialog(u"sync-verify-email-dialog"_s);
    // The code is read only after this second dialog is up, since opening it may have made a new
    // one.
    ASSERT_NE(dialog, nullptr);
    const QString code = server.store().emailVerificationCode(device.state().account->accountId);
    ASSERT_FALSE(code.isEmpty());
    type(dialog, u"sync-verify-email-code"_s, u" "_s + code + u" "_s);
    EXPECT_TRUE(testing::saveScreenshotWith(*h.window, *dialog, u"sync_dialog_email_verification"_s));
    QTest::keyClick(dialog->findChild<QLineEdit *>(u"sync-verify-email-code"_s), Qt::Key_Return);
    EXPECT_TRUE(testing::processEventsUntil([&] { return h.message() == u"E-posta adresi doğrulandı."_s; }, 30000));
    h.waitIdle();
    EXPECT_EQ(h.text(u"sync-card-account"_s), u"ada@example.com · 1/5 cihaz"_s);
    EXPECT_EQ(h.find(u"sync-card-verify-email"_s), nullptr) << "a verified address asks for nothing";
}

// Two rules are checked in the form, the length in bytes and the difference from the current
// password, before anything goes to the server.
TEST_F(SyncAccountSettingsCardTest, ThePasswordChangeWantsTheRuleThenADifferentPassword)
{
    AccountDevice device(server);
    signInToANewAccount(device);
    CardHarness h(device);
    h.waitIdle();
    h.click(u"sync-card-change-password"_s);
    QDialog *dialog = h.dialog(u"sync-change-password-dialog"_s);
    ASSERT_NE(dialog, nullptr);
    auto *submit = static_cast<AlertDialog *>(dialog)->confirmButton();
    const auto newError = [&] { return dialog->findChild<QLabel *>(u"sync-change-password-new-error"_s)->text(); };
    // The first replacement has 4 characters and 5 bytes, as ı takes two, and is too short. The
    // second has 15 bytes and passes that rule, so only the match with the current field is left
    // to refuse it.
    const struct {
        QString current;
        QString replacement;
        QString error;
    } refusals[] = {
        {kAccountPassword, u"kısa"_s, u"Parola en az 12 bayt olmalı."_s},
        {u"aynı-parola-12"_s, u"aynı-parola-12"_s, u"Yeni parola mevcut paroladan farklı olmalı."_s},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.replacement.toStdString());
        type(dialog, u"sync-change-password-current"_s, refusal.current);
        type(dialog, u"sync-change-password-new"_s, refusal.replacement);
        submit->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(newError(), refusal.error);
    }
    EXPECT_TRUE(testing::saveScreenshotWith(*h.window, *dialog, u"sync_dialog_password_change"_s));
    EXPECT_TRUE(server.requestsTo("POST", "/v1/auth/password").empty()) << "an invalid form never reaches the server";

    const QString replacement = u"yepyeni-parola-2026"_s;
    type(dialog, u"sync-change-password-current"_s, kAccountPassword);
    type(dialog, u"sync-change-password-new"_s, replacement);
    submit->click();
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return h.message() == u"Parola değiştirildi. Tüm cihazlarda yeniden giriş yapın."_s; }, 30000))
        << device.state().message.value_or(u"-"_s).toStdString();
    h.waitIdle();
    // A fresh installation tries both passwords: the old one must fail and the new one work, which
    // proves the change on the server and not just in the card.
    AccountDevice later(server);
    later.start();
    EXPECT_FALSE(later.await(later.controller->login(u"ada@example.com"_s, kAccountPassword)));
    EXPECT_TRUE(later.await(later.controller->login(u"ada@example.com"_s, replacement)));
}

// The reverse of pairing by a code from elsewhere: here the card makes the code and a second
// installation uses it.
TEST_F(SyncAccountSettingsCardTest, APairingCodeMadeHereLetsAnotherDeviceIn)
{
    AccountDevice device(server);
    signInToANewAccount(device);
    CardHarness h(device);
    h.waitIdle();
    h.click(u"sync-card-pair-device"_s);
    QDialog *dialog = h.dialog(u"sync-pairing-code-dialog"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Yeni cihazı eşleştir"_s);
    const QString code = dialog->findChild<QLabel *>(u"sync-pairing-code"_s)->text();
    ASSERT_FALSE(code.isEmpty());
    const QString expiry = dialog->findChild<QLabel *>(u"sync-pairing-expiry"_s)->text();
    EXPECT_TRUE(expiry.startsWith(u"Kod "_s) && expiry.endsWith(u" tarihine kadar geçerli."_s)) << expiry.toStdString();
    EXPECT_TRUE(testing::saveScreenshotWith(*h.window, *dialog, u"sync_dialog_pairing_code_shown"_s));

    // Emptied first, so that text left by an earlier test cannot pass for the copied code.
    QApplication::clipboard()->clear();
    dialog->findChild<QAbstractButton *>(u"sync-pairing-copy"_s)->click();
    EXPECT_EQ(QApplication::clipboard()->text(), code);
    EXPECT_TRUE(testing::processEventsUntil([&] { return !dialog->isVisible(); })) << "copying closes the dialog";

    AccountDevice other(server);
    other.start();
    // Pairs with what is on the clipboard and not with the label's text, so it is the copied code
    // that is shown to work.
    ASSERT_TRUE(other.await(other.controller->pair(QApplication::clipboard()->text())));
    EXPECT_EQ(other.state().account->email, u"ada@example.com"_s);
}

// Two kinds of failure with different ways out: a server error can be retried, while a refusal of
// rights needs a new sign-in and must not offer a retry.
TEST_F(SyncAccountSettingsCardTest, TheFailureBoxOffersWhatTheFailureNeeds)
{
    AccountDevice device(server);
    signInToANewAccount(device);
    CardHarness h(device);
    h.waitIdle();
    EXPECT_EQ(h.find(u"sync-card-failure"_s), nullptr);

    server.script("GET", "/v1/sync/pull", {.status = 503, .body = R"({"detail":{"code":"unavailable","message":"x"}})"});
    h.click(u"sync-card-sync-now"_s);
    // Waits for rest as well as for the box, because the buttons used next have to be enabled.
    ASSERT_TRUE(testing::processEventsUntil([&] { return h.find(u"sync-card-failure"_s) && h.idle(); }, 30000));
    EXPECT_EQ(h.text(u"sync-card-failure-code"_s), u"SYNC-SERVER"_s);
    EXPECT_NE(h.find(u"sync-card-icon-failure"_s), nullptr);
    EXPECT_EQ(h.find(u"sync-card-sign-in-again"_s), nullptr);
    EXPECT_TRUE(testing::saveScreenshot(*h.window, u"sync_card_failure"_s));

    h.click(u"sync-card-copy-summary"_s);
    EXPECT_EQ(QApplication::clipboard()->text(), device.state().failure->safeDiagnosticSummary());
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(u"Orvel Sync · SYNC-SERVER · "_s));
    EXPECT_EQ(h.message(), u"Güvenli Sync özeti kopyalandı."_s);

    // Without this the retry would get the scripted 503 again and could not succeed.
    server.clearScripts();
    h.click(u"sync-card-retry-now"_s);
    // The count is still 1 after two runs: the failed one must not have reported changed data.
    EXPECT_TRUE(testing::processEventsUntil([&] { return h.dataChanged == 1 && h.idle(); }, 30000));
    EXPECT_EQ(h.find(u"sync-card-failure"_s), nullptr) << "a successful run clears the box";

    // A refusal of the device's rights asks for a new sign-in, which leads back to the entry.
    server.script("GET", "/v1/sync/pull", {.status = 403, .body = R"({"detail":{"code":"forbidden","message":"x"}})"});
    h.click(u"sync-card-sync-now"_s);
    ASSERT_TRUE(testing::processEventsUntil([&] { return h.find(u"sync-card-sign-in-again"_s) && h.idle(); }, 30000));
    EXPECT_EQ(h.find(u"sync-card-retry-now"_s), nullptr);
    server.clearScripts();
    h.click(u"sync-card-sign-in-again"_s);
    EXPECT_TRUE(testing::processEventsUntil([&] { return h.find(u"sync-entry-panel"_s) && h.idle(); }, 30000));
}

// Tells apart changes that will be retried without help from dead letters, which wait for the
// user. The box offers its button only for the latter.
TEST_F(SyncAccountSettingsCardTest, TheOutboxBoxCountsWhatDidNotSyncAndRetriesDeadLetters)
{
    AccountDevice device(server);
    signInToANewAccount(device);
    SqliteTaskRepository tasks(device.db.database());
    const Instant now = Instant::now();
    // Creating a task through the repository also queues a change, so two tasks give the two
    // outbox rows that are used below.
    for (const char16_t *title : {u"Fatura öde", u"Rapor yaz"})
        tasks.create(Task(TaskFields{.title = QString::fromUtf16(title), .createdAt = now, .updatedAt = now}));
    // The ids are read in order under exclusive access to the connection; the first belongs to the
    // earlier change.
    const auto ids = device.db.database().exclusive([](SqlConnection &c) {
        std::vector<qint64> found;
        for (const SqlRow &row : c.query(u"SELECT id FROM sync_outbox ORDER BY id"_s))
            found.push_back(row[u"id"_s].toInteger());
        return found;
    });
    ASSERT_EQ(ids.size(), 2u);
    // Writes the state directly, as real failures would take many attempts. Pending rows get no
    // retry time and others one far ahead, in 2999.
    const auto setState = [&](qint64 id, const QString &state) {
        // Kept from retrying by itself meanwhile, so only the card's action sends it.
        const SqlValue retryAt = state == u"pending"_s ? SqlValue() : SqlValue(u"2999-01-01T00:00:00.000Z"_s);
        device.db.execute(u"UPDATE sync_outbox SET state = ?, next_attempt_at = ? WHERE id = ?"_s, {state, retryAt, id});
    };
    setState(ids[0], u"failed"_s);
    setState(ids[1], u"failed"_s);
    // The rows were changed behind the controller's back, so it has to read them again before the
    // card can show the right counts.
    device.await(device.controller->refreshAccount());
    CardHarness h(device);
    h.waitIdle();
    QFrame *box = h.find<QFrame>(u"sync-card-outbox"_s);
    ASSERT_NE(box, nullptr);
    QStringList lines;
    // Empty labels are skipped, leaving the sentences. Comparing the whole list shows that two
    // failed rows give one line and no word about dead letters.
    for (const QLabel *label : box->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            lines << label->text();
    EXPECT_EQ(lines, QStringList{u"2 değişiklik bağlantı uygun olduğunda yeniden denenecek."_s});
    EXPECT_EQ(box->findChild<QAbstractButton *>(u"sync-card-retry-failed"_s), nullptr) << "failed changes retry themselves";
    EXPECT_EQ(box->property("alarming").toBool(), false);

    setState(ids[1], u"dead_letter"_s);
    device.await(device.controller->refreshAccount());
    h.waitIdle();
    // Fetched again after the refresh, since the earlier box may have been replaced along with the
    // counts.
    box = h.find<QFrame>(u"sync-card-outbox"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->property("alarming").toBool(), true) << "a dead letter turns the box to the error colour";
    EXPECT_TRUE(h.allTexts().contains(u"1 yerel değişiklik tekrarlanan hatalar nedeniyle eşitlenemedi."_s));
    EXPECT_TRUE(testing::saveScreenshot(*h.window, u"sync_card_outbox"_s));

    // The button is there for the dead letter; the other row is made pending with no waiting time
    // so that the same run can send it too. Both must be gone for the outbox to count 0.
    setState(ids[0], u"pending"_s);
    h.click(u"sync-card-retry-failed"_s);
    EXPECT_TRUE(testing::processEventsUntil([&] { return h.dataChanged == 1 && h.idle(); }, 30000))
        << device.state().message.value_or(u"-"_s).toStdString();
    EXPECT_EQ(h.find(u"sync-card-outbox"_s), nullptr) << "both changes reached the server";
    EXPECT_EQ(device.db.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
}

// Four attempts at the form: too short a password, a dismissal, an answer that has become stale,
// and a valid one. Only the last may send a request.
TEST_F(SyncAccountSettingsCardTest, TheAccountIsDeletedOnlyWithItsPassword)
{
    AccountDevice device(server);
    signInToANewAccount(device);
    CardHarness h(device);
    h.waitIdle();
    server.clearRequests();

    h.click(u"sync-card-delete"_s);
    QDialog *dialog = h.dialog(u"sync-delete-dialog"_s);
    ASSERT_NE(dialog, nullptr);
    type(dialog, u"sync-delete-password"_s, u"kısa"_s);
    dialog->findChild<QAbstractButton *>(u"sync-delete-submit"_s)->click();
    EXPECT_EQ(dialog->findChild<QLabel *>(u"sync-delete-password-error"_s)->text(), u"Parola en az 12 bayt olmalı."_s);
    EXPECT_TRUE(testing::saveScreenshotWith(*h.window, *dialog, u"sync_dialog_delete_account"_s));
    dialog->reject(); // dismissed: nothing happens
    testing::settle();
    EXPECT_TRUE(requestsTo("DELETE", "/v1/auth/account").empty());

    // A restore-like transition that runs while the dialog is open makes its answer stale.
    h.click(u"sync-card-delete"_s);
    dialog = h.dialog(u"sync-delete-dialog"_s);
    ASSERT_NE(dialog, nullptr);
    type(dialog, u"sync-delete-password"_s, kAccountPassword);
    // Holds the transition open until the test completes it, so its start and its end both fall
    // while the delete dialog is on screen.
    UiPromise<bool> release;
    // The first callback commits when released, the second reads the binding from the device's
    // database, and the last two finish at once. The binding itself stays the same, so the
    // transition alone has to make the answer stale.
    const auto transition = device.editors->run<bool>(
        [release](EditorTransitionCommitContext) { return release.future(); },
        [&device] { return UiFuture<EditorTransitionBinding>::ready(readEditorTransitionBinding(device.db.database())); },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [] { return UiFuture<EditorTransitionRecoveryDecision>::ready({}); });
    release.complete(true);
    device.await(transition);
    h.waitIdle();
    // The dialog can still be submitted, so the check for staleness has to come after the answer
    // and before the request.
    dialog->findChild<QAbstractButton *>(u"sync-delete-submit"_s)->click();
    testing::settle();
    EXPECT_TRUE(requestsTo("DELETE", "/v1/auth/account").empty()) << "a stale answer calls nothing";
    EXPECT_TRUE(h.message().isEmpty()) << "and shows nothing";

    h.click(u"sync-card-delete"_s);
    dialog = h.dialog(u"sync-delete-dialog"_s);
    ASSERT_NE(dialog, nullptr);
    type(dialog, u"sync-delete-password"_s, kAccountPassword);
    dialog->findChild<QAbstractButton *>(u"sync-delete-submit"_s)->click();
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return h.message() == u"Sunucunun silme onayı alındı. Yerel verileriniz bu cihazda duruyor."_s; }, 30000))
        << device.state().message.value_or(u"-"_s).toStdString();
    // Exactly one request over the whole test, the one from the valid attempt.
    EXPECT_EQ(requestsTo("DELETE", "/v1/auth/account").size(), 1u);
    h.waitIdle();
    EXPECT_NE(h.find(u"sync-entry-panel"_s), nullptr) << "signed out, the card offers the entry again";
    EXPECT_FALSE(device.session().tokens);
}

// Each part is padded with zeros, so 7 March, 9:05:02 becomes 20260307T090502Z. Names made this
// way sort by time and contain no colon, which Windows does not allow in file names.
TEST(SyncAccountExportName, FollowsTheUtcClock)
{
    EXPECT_EQ(SyncAccountSettingsCard::exportFileName(Instant::utc(2026, 3, 7, 9, 5, 2)),
              u"orvel-account-export-20260307T090502Z.ndjson"_s);
}

} // namespace
} // namespace orvel
