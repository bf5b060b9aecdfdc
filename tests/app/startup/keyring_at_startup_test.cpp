/*
 * Starts the whole program over keyrings that answer, fail or stay silent, and checks when its
 * window, the consent question and the tour appear. The first test times the window against a
 * baseline whose keyring fails at once, then holds the keyring's requests behind a gate and opens
 * it by hand. The second answers the question without a keyring and starts the program again on
 * the same database to see which answer was kept. Dialogs are recognised by object name and
 * rejected before the program is torn down or started anew.
 */
#include "providers/container/provider_container.h"
#include "providers/provider_test_support.h"
#include "providers/telemetry/telemetry_providers.h"
#include "app/startup/started_program.h"
#include "app/startup/startup_test_support.h"
#include "app/startup/toolkit_setup.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "core/platform/gated_secure_storage.h"
#include "core/platform/in_memory_secure_storage.h"
#include "data/planner_test_database.h"
#include "scoped_environment_variable.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <iostream>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kConsentDialog = u"telemetry-consent-dialog"_s;
const QString kTourDialog = u"orvel-app-tour"_s;

// Takes the first visible dialog among the window's descendants, or null. With two open at once
// the result would depend on child order, so the tests close one before they look for the next.
QDialog *shownDialog(QWidget &window)
{
    for (QDialog *dialog : window.findChildren<QDialog *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Gives an empty string when no dialog is shown, so a wait can compare names on every turn without
// a null check.
QString shownDialogName(QWidget &window)
{
    const QDialog *dialog = shownDialog(window);
    return dialog ? dialog->objectName() : QString();
}

class KeyringAtStartupTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so the font guard and the environment variable
    // are in place before the toolkit is prepared.
    KeyringAtStartupTest() { prepareToolkit(); }

    testing::KeepApplicationFont font;
    testing::ScopedEnvironmentVariable networkOn{"ORVEL_DISABLE_NETWORK", std::nullopt};
    testing::PlannerTestDatabase files;
    InMemorySecureStorage keyring;
};

// A keyring that never answers on its own: the workspace's first frame comes as soon as it
// does without any keyring, and the consent question follows the keyring's answer, or its
// failure, whenever that comes.
TEST_F(KeyringAtStartupTest, TheWorkspaceDoesNotWaitForTheKeyring)
{
    qint64 withoutKeyring = 0;
    {
        testing::PlannerTestDatabase other;
        InMemorySecureStorage missing;
        missing.setAnswering(false, false);
        QElapsedTimer clock;
        clock.start();
        testing::StartedProgram program(other.database(), &missing);
        ASSERT_TRUE(program.window());
        // Read before the wait for the dialog, so the baseline covers the time to the window and
        // not the time to the question.
        withoutKeyring = clock.elapsed();
        ASSERT_TRUE(testing::waitUntil([&] { return shownDialogName(*program.window()) == kConsentDialog; }));
    }

    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the keyring answers" : "the keyring fails");
        testing::PlannerTestDatabase fresh;
        InMemorySecureStorage inner;
        // The gate wraps `inner` and the program uses the gate. Declared in this order, the
        // program is destroyed first and never outlives its storage.
        testing::GatedSecureStorage silent(inner);
        QElapsedTimer clock;
        clock.start();
        testing::StartedProgram program(fresh.database(), &silent);
        QWidget *window = program.window();
        ASSERT_TRUE(window);
        const qint64 firstFrame = clock.elapsed();
        // The gate is shut: the keyring cannot have answered before the first frame.
        EXPECT_TRUE(testing::waitUntil([&] { return silent.waiting() >= 1; })) << "the keyring is asked";
        // The bound is relative because machines differ: with a baseline of 800 ms the window may
        // take up to 2300 ms.
        EXPECT_LT(firstFrame, withoutKeyring + 1500) << "without a keyring it took " << withoutKeyring << " ms";
        std::cout << "first frame: " << firstFrame << " ms with a silent keyring, " << withoutKeyring
                  << " ms without one\n";
        EXPECT_TRUE(window->findChild<QWidget *>(u"workspace-tab-1"_s));

        // Gives a question that came too early the turns it needs to show up; checked at once, its
        // absence would prove little.
        testing::settle();
        EXPECT_EQ(shownDialog(*window), nullptr) << "no question before the keyring's answer";
        // Must come before the gate opens, so that the waiting requests meet a keyring that
        // already fails.
        if (!answers)
            inner.setAnswering(false, false);
        silent.open();
        ASSERT_TRUE(testing::waitUntil([&] { return shownDialogName(*window) == kConsentDialog; }));
        shownDialog(*window)->reject();
        testing::settle();
    }
}

// Without a keyring: "İzin verme" holds at the next start, and "İzin ver" says once that it
// could not be kept, then the tour follows in the same run.
TEST_F(KeyringAtStartupTest, WithoutAKeyringTheAnswerHoldsAndTheTourFollows)
{
    keyring.setAnswering(false, false);
    for (const char *button : {"telemetry-consent-grant", "telemetry-consent-deny"}) {
        SCOPED_TRACE(button);
        testing::PlannerTestDatabase fresh;
        {
            testing::StartedProgram program(fresh.database(), &keyring);
            QWidget *window = program.window();
            ASSERT_TRUE(window);
            ASSERT_TRUE(testing::waitUntil([&] { return shownDialogName(*window) == kConsentDialog; }));
            QTest::mouseClick(shownDialog(*window)->findChild<QPushButton *>(QString::fromLatin1(button)),
                              Qt::LeftButton);
            ASSERT_TRUE(testing::waitUntil([&] { return shownDialogName(*window) == kTourDialog; }));
            const bool granting = QByteArray(button) == "telemetry-consent-grant";
            // After a refusal the expected message is empty: there was nothing to keep, so nothing
            // is reported.
            EXPECT_EQ(SnackBarOverlay::of(window).currentMessage(),
                      granting ? u"İzin kaydedilemedi: bu cihazın güvenli anahtar deposu yanıt vermiyor."_s : QString());
            shownDialog(*window)->reject();
            testing::settle();
        }
        // A grant that was never kept is asked again only once a keyring answers: not at a
        // start whose keyring is still silent.
        const bool granting = QByteArray(button) == "telemetry-consent-grant";
        // Both starts share the database of the first run, silent keyring first. After a grant the
        // state is undecided both times, but the question returns only in the second; after a
        // denial it is denied both times and no question comes.
        for (const bool keyringBack : {false, true}) {
            SCOPED_TRACE(keyringBack ? "the keyring is back" : "still no keyring");
            keyring.setAnswering(keyringBack, keyringBack);
            testing::StartedProgram next(fresh.database(), &keyring);
            QWidget *window = next.window();
            ASSERT_TRUE(window);
            ProviderContainer &container = *next.startup.container();
            ASSERT_TRUE(testing::waitUntil(
                [&] { return container.read(telemetryControllerProvider) != TelemetryConsentState::loading; }));
            // Needed for the negative check below, which would otherwise pass while the question
            // was still on its way.
            testing::settle();
            EXPECT_EQ(container.read(telemetryControllerProvider),
                      granting ? TelemetryConsentState::undecided : TelemetryConsentState::denied);
            if (granting && keyringBack)
                EXPECT_TRUE(testing::waitUntil([&] { return shownDialogName(*window) == kConsentDialog; }));
            else
                EXPECT_NE(shownDialogName(*window), kConsentDialog);
            // The tour or the question may be open here, depending on the case, so whatever is
            // there gets closed.
            for (QDialog *dialog : window->findChildren<QDialog *>())
                dialog->reject();
            testing::settle();
        }
        // The last pass left the keyring answering; without this the denial case would begin with
        // a working one.
        keyring.setAnswering(false, false);
    }
}

} // namespace
} // namespace orvel
