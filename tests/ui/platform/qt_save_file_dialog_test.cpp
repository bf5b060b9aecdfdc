#include "ui/platform/qt_save_file_dialog.h"

#include "core/platform/file_system_error.h"
#include "process_events_until.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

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
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        saver.save(u"Belgeyi dışa aktar"_s, u"Plan.md"_s, bytes, [this](std::optional<QString> to, std::exception_ptr error) {
            ++answer.calls;
            answer.savedTo = std::move(to);
            answer.failure = std::move(error);
        });
        dialog = window.findChild<QFileDialog *>(u"orvel-save-file-dialog"_s);
    }

    // Types `path` as the file's name and confirms with Enter, as a user would.
    void confirm(const QString &path) const
    {
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        ASSERT_TRUE(name);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    }

    QWidget window;
    QtSaveFileDialog saver{&window};
    QFileDialog *dialog = nullptr;
    SavedAnswer answer;
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(QtSaveFileDialog, WritesTheBytesWhereTheUserChoseAndSaysWhere)
{
    QTemporaryDir folder;
    SaveOverWindow save("# Plan\n\xC3\xA7");
    ASSERT_TRUE(save.dialog);
    EXPECT_EQ(save.dialog->windowTitle(), u"Belgeyi dışa aktar"_s);
    EXPECT_EQ(save.dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save.dialog->nameFilters(), QStringList{u"Tüm dosyalar (*)"_s});
    EXPECT_EQ(QFileInfo(save.dialog->selectedFiles().value(0)).fileName(), u"Plan.md"_s);
    EXPECT_TRUE(save.dialog->isModal());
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
        save.confirm(folder.filePath(u"yok/Plan.md"_s));
        ASSERT_TRUE(testing::processEventsUntil([&] { return save.answer.calls > 0; }));
        EXPECT_EQ(save.answer.savedTo, std::nullopt);
        ASSERT_TRUE(save.answer.failure);
        EXPECT_THROW(std::rethrow_exception(save.answer.failure), FileSystemError);
    }
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

} // namespace
} // namespace orvel
