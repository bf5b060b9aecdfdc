/*
 * Drives a save dialog through the ways it can end: a file written, a cancel, and a write that
 * fails. SaveOverWindow shows a window, starts the save and finds the dialog among the window's
 * children; a test then confirms or rejects it and runs the event loop until the callback has
 * filled SavedAnswer. The last test instead looks at the folder the dialog opens in and the
 * language of its labels, so the environment and the translator must be in place before a dialog
 * is made.
 */
#include "ui/platform/qt_save_file_dialog.h"

#include "core/platform/file_system_error.h"
#include "process_events_until.h"
#include "scoped_environment_variable.h"
#include "ui/platform/qt_turkish_translations.h"
#include "ui/widgets/widget_screenshot.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTranslator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A written file gives savedTo, a failed write gives failure, and a cancel gives neither. The
// cancel therefore looks like an answer that has not come yet, and only calls tells the two apart.
struct SavedAnswer {
    int calls = 0;
    std::optional<QString> savedTo;
    std::exception_ptr failure;
};

// A window, the dialog opened over it with `bytes`, and what it answered.
struct SaveOverWindow {
    explicit SaveOverWindow(const QByteArray &bytes)
    {
        window.resize(800, 600);
        window.show();
        // A constructor cannot use the ASSERT macros, which return from the function, so a failure
        // here is only recorded and the tests go on to assert dialog themselves.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        saver.save(u"Belgeyi dışa aktar"_s, u"Plan.md"_s, bytes, [this](std::optional<QString> to, std::exception_ptr error) {
            ++answer.calls;
            answer.savedTo = std::move(to);
            answer.failure = std::move(error);
        });
        // Looked up right after save() returns, so the dialog must already exist by then;
        // findChild gives null if it does not.
        dialog = window.findChild<QFileDialog *>(u"orvel-save-file-dialog"_s);
    }

    // Types `path` as the file's name and confirms with Enter, as a user would.
    void confirm(const QString &path) const
    {
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        // Leaves only this helper on failure; the calling test goes on and then stops at its own
        // wait for an answer.
        ASSERT_TRUE(name);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    }

    // Declared before saver, whose initializer takes its address, and so destroyed after it.
    QWidget window;
    QtSaveFileDialog saver{&window};
    QFileDialog *dialog = nullptr;
    SavedAnswer answer;
};

// Gives an empty array for a file that cannot be opened, so compare it with content that is not
// empty.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(QtSaveFileDialog, WritesTheBytesWhereTheUserChoseAndSaysWhere)
{
    QTemporaryDir folder;
    // Nine bytes: seven of ASCII with the line feed, then the two UTF-8 bytes of one letter.
    // Reading them back unchanged shows that the content is not re-encoded on its way to the disk.
    SaveOverWindow save("# Plan\n\xC3\xA7");
    ASSERT_TRUE(save.dialog);
    EXPECT_EQ(save.dialog->windowTitle(), u"Belgeyi dışa aktar"_s);
    EXPECT_EQ(save.dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save.dialog->nameFilters(), QStringList{u"Tüm dosyalar (*)"_s});
    EXPECT_EQ(QFileInfo(save.dialog->selectedFiles().value(0)).fileName(), u"Plan.md"_s);
    EXPECT_TRUE(save.dialog->isModal());
    // Opening the dialog must not answer by itself; the answer comes only after the user's choice.
    EXPECT_EQ(save.answer.calls, 0);

    const QString path = folder.filePath(u"Seçilen.md"_s);
    save.confirm(path);
    ASSERT_TRUE(testing::processEventsUntil([&] { return save.answer.calls > 0; }));
    EXPECT_EQ(save.answer.calls, 1);
    EXPECT_EQ(save.answer.savedTo, path);
    EXPECT_FALSE(save.answer.failure);
    EXPECT_EQ(contentOf(path), "# Plan\n\xC3\xA7");
}

TEST(QtSaveFileDialog, ACancelWritesNothingAndAFailedWriteSaysWhy)
{
    QTemporaryDir folder;
    {
        SaveOverWindow save("x");
        ASSERT_TRUE(save.dialog);
        save.dialog->reject();
        ASSERT_TRUE(testing::processEventsUntil([&] { return save.answer.calls > 0; }));
        EXPECT_EQ(save.answer.savedTo, std::nullopt);
        EXPECT_FALSE(save.answer.failure);
    }
    {
        SaveOverWindow save("x");
        ASSERT_TRUE(save.dialog);
        // The folder "yok" is never created, so the file cannot be opened for writing. Unlike the
        // cancel above, this answer carries an exception.
        save.confirm(folder.filePath(u"yok/Plan.md"_s));
        ASSERT_TRUE(testing::processEventsUntil([&] { return save.answer.calls > 0; }));
        EXPECT_EQ(save.answer.savedTo, std::nullopt);
        ASSERT_TRUE(save.answer.failure);
        EXPECT_THROW(std::rethrow_exception(save.answer.failure), FileSystemError);
    }
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// Without a documents folder the dialog opened in the process's working directory, and it spoke
// English ("Look in", "Save", "Cancel").
TEST(QtSaveFileDialog, StartsInTheDocumentsFolderOrElseTheHomeFolderAndSpeaksTurkish)
{
    QTemporaryDir home;
    // Qt takes the home folder from HOME and looks for the user's folder settings under
    // XDG_CONFIG_HOME. With no settings there, the documents folder is Documents under the
    // temporary home, which does not exist yet.
    const testing::ScopedEnvironmentVariable user("HOME", home.path().toUtf8());
    const testing::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", home.filePath(u"config"_s).toUtf8());
    QTranslator *turkish = installQtTurkishTranslations();
    ASSERT_TRUE(turkish) << "qtbase_tr is missing: install qt6-translations-l10n";
    // Runs on a failed assertion too. The dialogs below are declared later and so are gone before
    // the translator is removed and deleted.
    const auto uninstall = qScopeGuard([turkish] {
        QCoreApplication::removeTranslator(turkish);
        delete turkish;
    });
    {
        SaveOverWindow save("x");
        ASSERT_TRUE(save.dialog);
        // Canonical paths, so that a temporary folder reached through a symbolic link still
        // compares equal.
        EXPECT_EQ(QDir(save.dialog->directory()).canonicalPath(), QDir(home.path()).canonicalPath());
        save.dialog->reject();
    }
    ASSERT_TRUE(QDir(home.path()).mkdir(u"Documents"_s));
    SaveOverWindow save("x");
    ASSERT_TRUE(save.dialog);
    EXPECT_EQ(QDir(save.dialog->directory()).canonicalPath(), QDir(home.filePath(u"Documents"_s)).canonicalPath());

    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    // translate() returns its source text when it finds no translation, and the label would then
    // match lookIn in English as well; this rules that out.
    EXPECT_NE(lookIn, u"Look in:"_s);
    auto *label = save.dialog->findChild<QLabel *>(u"lookInLabel"_s);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), lookIn);
    auto *buttons = save.dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s);
    ASSERT_TRUE(buttons);
    QStringList labels;
    for (QAbstractButton *button : buttons->buttons())
        labels << button->text();
    // Both spellings, since the ampersand that marks the shortcut letter may or may not be in the
    // text.
    EXPECT_FALSE(labels.contains(u"&Save"_s) || labels.contains(u"Save"_s)) << labels.join(u", "_s).toStdString();
    EXPECT_FALSE(labels.contains(u"&Cancel"_s) || labels.contains(u"Cancel"_s)) << labels.join(u", "_s).toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(testing::saveScreenshot(*save.dialog, u"save_file_dialog_turkish"_s));
    save.dialog->reject();
}

} // namespace
} // namespace orvel
