#include "services/sync_account/sync_account_fixture.h"

#include "features/notes/note_document_page.h"
#include "features/notes/note_document_route_host.h"
#include "features/notes/session/note_document_session.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/notes/notes_providers.h"
#include "providers/sync/sync_account_providers.h"
#include "qstring_printing.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

// The program's container over the device's file, with the device's own account controller (it
// talks to the loopback server) in place of the one the build would make.
ProviderBinding accountControllerOf(const std::shared_ptr<SyncAccountController> &controller)
{
    return ProviderBinding(syncAccountControllerProvider, [controller] {
        return std::make_unique<detail::ListenedElement<SyncAccountController, detail::ControllerState>>(
            [controller](ProviderRef &) { return controller; });
    });
}

// A note open in its tab follows the signed-in account: each new account id binds the notes
// store again and the page reopens the note under the new binding; what else the account
// publishes leaves the binding and the open session alone.
TEST_F(SyncAccountTest, AnOpenNoteRebindsWhenAnotherAccountSignsInAndOnlyThen)
{
    registerAccount(u"ayse@example.test"_s);
    registerAccount(u"mehmet@example.test"_s);
    AccountDevice device(server);
    SyncAccountController &account = device.start();
    ProviderContainer container{{appDatabaseBinding(device.db.database()), accountControllerOf(device.controller)}};
    int bindingChanges = 0;
    const ProviderSubscription heard =
        container.listen(notesBindingProvider, [&](const AsyncValue<NotesStoreSession> &) { ++bindingChanges; });

    const auto boundValue = [&] { return container.read(notesBindingProvider); };
    ASSERT_TRUE(processEventsUntil([&] { return boundValue().hasValue(); }));
    const NoteDocument note = container.read(notesStoreProvider)
                                  ->createDocument(boundValue().value(),
                                                   TextDocumentContent({TextDocumentColumn(
                                                       u"col-1"_s, 1.0,
                                                       {TextDocumentBlock(u"blk-1"_s, 0, u"Hesap"_s,
                                                                          TextDocumentBlockType::paragraph, false,
                                                                          Instant::utc(2024, 3, 1))})}),
                                                   std::nullopt, u"Hesap notu"_s);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto &host = *new NoteDocumentRouteHost(container, note.summary.id());
    layout->addWidget(&host);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto openUnder = [&](const std::optional<QString> &accountId) {
        return processEventsUntil([&] {
            NoteDocumentPage *page = host.page();
            return page && page->parameters().bindingReady && page->parameters().binding.accountId == accountId
                   && page->session() && !page->session()->isRetired();
        });
    };
    ASSERT_TRUE(openUnder(std::nullopt));

    ASSERT_TRUE(device.await(account.login(u"ayse@example.test"_s, kAccountPassword)));
    const QString ayse = device.state().account->accountId;
    ASSERT_TRUE(openUnder(ayse)) << "signing in binds the notes to the account";
    const NotesStoreSession underAyse = boundValue().value();
    const NoteDocumentSession *session = host.page()->session();

    // A refresh and a sync run publish several states of the same account.
    const int before = bindingChanges;
    device.await(account.refreshAccount());
    device.await(account.syncNow());
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_EQ(bindingChanges, before);
    EXPECT_EQ(boundValue().value(), underAyse);
    EXPECT_EQ(host.page()->session(), session) << "the open note keeps its session";

    // The first account is deleted: the notes are bound again, to no account.
    ASSERT_TRUE(device.await(account.deleteAccount(kAccountPassword)));
    EXPECT_TRUE(openUnder(std::nullopt));
    // The profile's local binding is handed over, as a profile transfer does, and the second
    // account signs in.
    device.db.execute(u"DELETE FROM app_settings WHERE key = 'orvel_cloud_sync_local_binding_account_id'"_s);
    ASSERT_TRUE(device.await(account.login(u"mehmet@example.test"_s, kAccountPassword)));
    const QString mehmet = device.state().account->accountId;
    ASSERT_NE(mehmet, ayse);
    EXPECT_TRUE(openUnder(mehmet)) << "the open note is bound to the second account's store";
    EXPECT_EQ(host.page()->session()->storedDocument().summary.id(), note.summary.id());
    EXPECT_EQ(host.page()->session()->storeSession().accountId, mehmet) << "the session is the new binding's";
}

} // namespace
} // namespace orvel::testing
