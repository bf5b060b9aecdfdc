/*
 * Checks which links the dialog agrees to open, and how it behaves while a launch runs, fails or
 * is overtaken by a change in the document. LinkDialog passes the real launchDocumentLink() a
 * launcher that records addresses instead of opening them. A press on the open button goes through
 * the currency check, then the launch, and a successful launch closes the dialog and is added to
 * the results. Setting holdLaunch before the press parks that launch until the test calls held().
 */
#include "features/shared/document/dialogs/creator_document_link_dialog.h"

#include "features/shared/recovery/recovery_dialog_window.h"
#include "services/document_link/document_link_launcher.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kRefused = u"Bu bağlantı desteklenmiyor veya geçersiz."_s;

// The system's opener as a test sees it: every address it was handed, and its answer.
struct RecordingLauncher : UrlLauncher {
    bool open(const QUrl &address) override
    {
        opened.push_back(address.toString());
        return answer;
    }
    QStringList opened;
    // What the system reports back; false stands for a machine with no program to open the
    // address.
    bool answer = true;
};

struct LinkDialog {
    // The isCurrent callback tells whether the selection the link came from still holds; by
    // default it does.
    explicit LinkDialog(const QString &link, std::function<bool()> isCurrent = [] { return true; })
    {
        window.dialog = showCreatorDocumentLinkDialog(
            &window.page.page,
            {link, std::move(isCurrent),
             [this](const QString &text, RecoveryAnswer<bool> done) {
                 // When held, the launch itself is postponed along with its answer, so the
                 // launcher records nothing until held() is called. Text and callback are copied
                 // because the stored closure outlives this call.
                 if (holdLaunch)
                     held = [this, text, done] { done(launchDocumentLink(launcher, text), nullptr); };
                 else
                     done(launchDocumentLink(launcher, text), nullptr);
             }},
            [this](bool opened) { results.push_back(opened); });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.dialog));
    }
    QString address() const { return window.find<QLabel>(u"creator-link-address"_s)->text(); }
    // Empty while the line is hidden, whatever text the label still holds.
    QString error() const
    {
        auto *line = window.find<QLabel>(u"creator-link-error"_s);
        return line->isVisibleTo(window.dialog) ? line->text() : QString();
    }

    testing::RecoveryDialogWindow window{900, 600};
    RecordingLauncher launcher;
    bool holdLaunch = false;
    std::function<void()> held;
    std::vector<bool> results;
};

TEST(CreatorDocumentLinkDialog, OpensOnlyWebAndMailAddressesAfterTheConfirmation)
{
    // The ğ in the first address is replaced by its UTF-8 percent-encoding, %C4%9F. The row built
    // from repeated letters is 2058 characters long and is refused for its length, not its form.
    const struct {
        QString link;
        bool accepted;
        // Expected just for an accepted mail address; a refused one such as "mailto:ekip" must not
        // be announced as e-mail.
        bool mail = false;
    } cases[] = {
        {u"https://orvel.app/yardim?konu=bağ"_s.replace(u"ğ"_s, u"%C4%9F"_s), true},
        {u"http://example.com:8080/a#b"_s, true},
        {u"mailto:ekip@orvel.app"_s, true, true},
        {u"mailto:ekip"_s, false},
        {u"mailto://ekip@orvel.app"_s, false},
        {u"https://u@orvel.app"_s, false},
        {u"https://u:p@orvel.app/x"_s, false},
        {u"https://orvel.app/a b"_s, false},
        {u"https://orvel.app/\ta"_s, false},
        {u"https://orvel.app\\x"_s, false},
        {u"https://orvel.app/%0A"_s, false},
        {u"https://orvel.app/%zz"_s, false},
        {u" https://orvel.app"_s, false},
        {u"https://orvel.app:70000"_s, false},
        {u"https://"_s + QString(2050, u'a'), false},
        {u"ftp://orvel.app"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"https:///yol"_s, false},
    };
    for (const auto &c : cases) {
        LinkDialog dialog(c.link);
        // Cut to 60 characters to keep the failure output of the very long address readable.
        const std::string name = c.link.left(60).toStdString();
        auto *open = dialog.window.find<QPushButton>(u"creator-link-open"_s);
        EXPECT_EQ(open->isEnabled(), c.accepted) << name;
        EXPECT_EQ(dialog.address() == kRefused, !c.accepted) << name;
        EXPECT_EQ(dialog.window.find<QLabel>(u"creator-link-kind"_s)->text().contains(u"e-posta"_s), c.mail) << name;
        // Pressed for refused links too: click() does nothing on a disabled button, so the
        // launcher and the results must stay empty.
        open->click();
        QApplication::processEvents();
        EXPECT_EQ(dialog.launcher.opened.size(), c.accepted ? 1 : 0) << name;
        EXPECT_EQ(dialog.results, c.accepted ? std::vector<bool>{true} : std::vector<bool>{}) << name;
        // The launch function has to give the same verdict without the dialog in front of it. This
        // comes after the count above because an accepted link is recorded a second time here.
        EXPECT_EQ(launchDocumentLink(dialog.launcher, c.link), c.accepted) << name;
    }
}

TEST(CreatorDocumentLinkDialog, AChangedSelectionNeverLaunchesAndAFailedLaunchCanBeRetried)
{
    bool current = true;
    LinkDialog dialog(u"https://orvel.app"_s, [&] { return current; });
    dialog.window.screenshot(u"creator-document-link-dialog"_s);
    // The first attempt reaches the launcher and fails. The dialog stays open with the error and a
    // usable button, and no result is reported.
    dialog.launcher.answer = false;
    dialog.window.click(u"creator-link-open"_s);
    EXPECT_EQ(dialog.error(), u"Bağlantı açılamadı. Uygun bir tarayıcı veya e-posta uygulaması olduğundan emin olun."_s);
    EXPECT_TRUE(dialog.window.enabled(u"creator-link-open"_s));

    dialog.holdLaunch = true;
    dialog.launcher.answer = true;
    dialog.window.click(u"creator-link-open"_s);
    EXPECT_EQ(dialog.window.find<QPushButton>(u"creator-link-open"_s)->text(), u"Açılıyor…"_s);
    // Pressed again while the second launch is parked; neither this nor the reject() below may
    // have an effect.
    dialog.window.find<QPushButton>(u"creator-link-open"_s)->click();
    dialog.window.dialog->reject();
    EXPECT_FALSE(dialog.window.closed()) << "no close while opening";
    dialog.held();
    QApplication::processEvents();
    // One recorded address from the failed attempt and one from the held launch.
    EXPECT_EQ(dialog.launcher.opened.size(), 2) << "the second press while opening launched nothing";
    EXPECT_EQ(dialog.results, std::vector<bool>{true});

    // Here the selection is already out of date when the button is pressed. Unlike a failed
    // launch, this cannot be retried, so the button is disabled.
    LinkDialog moved(u"https://orvel.app"_s, [] { return false; });
    moved.window.click(u"creator-link-open"_s);
    EXPECT_EQ(moved.error(), u"Belge veya seçim değişti. Bağlantıyı yeniden seçip açın."_s);
    EXPECT_FALSE(moved.window.enabled(u"creator-link-open"_s));
    EXPECT_TRUE(moved.launcher.opened.isEmpty());
}

} // namespace
} // namespace orvel
