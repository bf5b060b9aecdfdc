/*
 * Drives the export dialog with keys and clicks, then checks what it asks its host to save, what
 * it shows and which result it reports on closing. ExportDialogWindow opens it with HostSaves as
 * host, which records a save and parks its completion callback, so the dialog stays busy until the
 * test calls answer(). Tests therefore choose, save, look, then answer. Results gather in a vector
 * that stays empty while the dialog is open. PdfExportDialogWindow replaces the recorded PDF save
 * with real rendering and an in-memory save dialog, so its tests wait on the event loop instead of
 * answering.
 */
#include "features/shared/document/dialogs/creator_document_export_dialog.h"

#include "core/errors/errors.h"
#include "core/platform/in_memory_save_file_dialog.h"
#include "core/utils/worker_pool.h"
#include "editor/pdf/creator_document_pdf_export.h"
#include "editor/pdf/pdf_unsupported_content_error.h"
#include "process_events_until.h"
#include "features/shared/shared_components_fixture.h"
#include "editor/pdf/pdf_document_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Shown for failures that are not about unsupported PDF content, whatever text the exception
// carries: StateError(u"disk") and StateError(u"broken") both end up as this message.
const QString kFailed = u"Dosya kaydedilemedi. İzinleri ve boş alanı kontrol edip yeniden deneyin."_s;
// First part of the message for content the PDF cannot show. The tests append a single line break
// and the detail, so the comparison also fixes how the dialog joins the two.
const QString kUnsupported = u"Bu belgedeki bazı karakterler veya metin düzeni henüz PDF aktarımında desteklenmiyor. "
                             u"Belgeniz değişmedi; TXT veya Markdown olarak dışa aktarabilirsiniz."_s;

CreatorIdeaDocumentBlock paragraph(const QString &title)
{
    CreatorIdeaDocumentBlock block;
    block.title = title;
    return block;
}

// What the dialog asked its host to save; the test answers as the host would.
struct HostSaves {
    struct TextSave {
        QString text;
        CreatorDocumentExportFormat format;
        QString fileName;
    };
    struct PdfSave {
        // Column indexes in the order received, kept in place of the columns so that a test can
        // compare selection and sorting with a plain list such as {0, 1}.
        QList<int> columns;
        QString title;
        QString fileName;
    };

    // Like pdf(), returns a closure that holds this object's address, so a HostSaves must stay in
    // place for as long as the dialog may call it. The closure returns without answering, which
    // leaves the save running from the dialog's point of view.
    CreatorDocumentTextSaveAction text()
    {
        return [this](const QString &text, CreatorDocumentExportFormat format, const QString &fileName,
                      CreatorDocumentSaveDone done) {
            texts.push_back({text, format, fileName});
            // One slot serves text and PDF saves alike. A second save before an answer would
            // replace the first callback, so a test answers one save before it starts the next.
            pending = std::move(done);
        };
    }
    CreatorDocumentPdfSaveAction pdf()
    {
        return [this](const QList<CreatorDocumentExportColumn> &columns, const QString &title,
                      const QString &fileName, CreatorDocumentSaveDone done) {
            QList<int> indexes;
            for (const CreatorDocumentExportColumn &column : columns)
                indexes << column.index();
            pdfs.push_back({indexes, title, fileName});
            pending = std::move(done);
        };
    }
    // Ends the running save the way a host would: true for a written file, false without a failure
    // when the user cancelled, false with a failure when rendering or writing broke.
    void answer(bool written, std::exception_ptr failure = nullptr)
    {
        ASSERT_TRUE(pending);
        // The callback leaves the slot before it runs, so a save started from inside it would keep
        // its own entry. The slot is then cleared by hand because moving from a std::function need
        // not leave it empty, and a second answer() without a new save has to fail the assertion
        // above.
        auto done = std::move(pending);
        pending = nullptr;
        done(written, std::move(failure));
        // Lets work that the dialog queued in response run before the test looks at it.
        QApplication::processEvents();
    }

    std::vector<TextSave> texts;
    std::vector<PdfSave> pdfs;
    CreatorDocumentSaveDone pending;
};

// A window with the export dialog open over it on a document of two columns, given with the
// second first.
struct ExportDialogWindow {
    // The reversed default order tells two orders apart: the scope list keeps the given one, while
    // saved files follow the column index. Index 1 holds "ikinci"; index 0 holds "bir" and "iki".
    explicit ExportDialogWindow(const QString &title = u"Haftalık plan"_s,
                                QList<CreatorDocumentExportColumn> columns = {
                                    CreatorDocumentExportColumn(1, {paragraph(u"ikinci"_s)}),
                                    CreatorDocumentExportColumn(0, {paragraph(u"bir"_s), paragraph(u"iki"_s)})})
        : ExportDialogWindow(nullptr)
    {
        // Runs after the delegated constructor has finished, so the page is already showing when
        // the dialog opens over it.
        open(title, std::move(columns), hosts.text(), hosts.pdf());
    }
    // The window alone; the test opens the dialog.
    explicit ExportDialogWindow(std::nullptr_t) : page(OrvelTheme::light(), 900)
    {
        page.add(new QLabel(u"Belge"_s));
        page.show(700);
    }

    void open(const QString &title, QList<CreatorDocumentExportColumn> columns, CreatorDocumentTextSaveAction text,
              CreatorDocumentPdfSaveAction pdf)
    {
        // The last argument receives the outcome when the dialog ends: true after a written file,
        // false after a cancel. An attempt that fails or is cancelled in the save dialog leaves
        // the export dialog open and adds nothing to the results.
        dialog = showCreatorDocumentExportDialog(
            &page.page, {std::move(columns), title, std::move(text), std::move(pdf)}, [this](bool written) {
                results.push_back(written);
            });
        // Later key presses, clicks and size checks need a window that is really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    // Looks a widget up by object name. A missing one is recorded with EXPECT, since the ASSERT
    // macros cannot be used in a function that returns a value, and the caller then gets null. The
    // same happens once the dialog has been deleted.
    template <class W> W *find(const char *key) const
    {
        W *found = dialog ? dialog->findChild<W *>(QString::fromLatin1(key)) : nullptr;
        EXPECT_TRUE(found) << key;
        return found;
    }
    // Picks an entry of a drop-down with the keyboard, as a user would.
    void choose(const char *key, int entry)
    {
        auto *box = find<QComboBox>(key);
        box->setFocus();
        // Home makes the outcome independent of the entry selected before: entry 2 is always Home,
        // Down, Down. The check at the end catches an entry that does not exist or a box that
        // ignored the keys.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < entry; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentIndex(), entry);
    }
    void save() { QTest::mouseClick(find<QPushButton>("creator-export-save"), Qt::LeftButton); }
    QString error() const
    {
        auto *line = find<QLabel>("creator-export-error");
        // Visibility is asked relative to the dialog, so the answer does not depend on whether the
        // dialog itself is showing. A hidden line counts as no error even if the label still holds
        // an old text.
        return line->isVisibleTo(dialog) ? line->text() : QString();
    }
    bool busy() const { return find<QProgressBar>("creator-export-progress")->isVisibleTo(dialog); }
    // Ended: hidden at once, deleted on a later turn of the event loop.
    bool closed() const { return !dialog || !dialog->isVisible(); }

    testing::ComponentPage page;
    HostSaves hosts;
    // Becomes null by itself when the dialog is deleted after closing; find() and closed() test
    // for that before they touch it.
    QPointer<QDialog> dialog;
    std::vector<bool> results;
};

QStringList entries(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

TEST(CreatorDocumentExportDialog, OpensOnMarkdownForAllColumnsAndDescribesEachFormat)
{
    ExportDialogWindow window;
    ASSERT_TRUE(window.dialog);
    EXPECT_EQ(window.dialog->objectName(), u"creator-document-export-dialog"_s);
    EXPECT_EQ(window.dialog->windowTitle(), u"Belgeyi dışa aktar"_s);
    EXPECT_LE(window.dialog->width(), 520);
    auto *scope = window.find<QComboBox>("creator-export-scope");
    auto *format = window.find<QComboBox>("creator-export-format");
    // After the entry for all columns, the list follows the order the columns were given in, and
    // labels count from one: entry 1 is column index 1, entry 2 is column index 0. The save cases
    // below depend on this mapping.
    EXPECT_EQ(entries(scope), (QStringList{u"Tüm sütunlar (2)"_s, u"2. sütun"_s, u"1. sütun"_s}));
    EXPECT_EQ(scope->currentIndex(), 0);
    EXPECT_EQ(entries(format), (QStringList{u"Markdown (.md)"_s, u"Düz metin (.txt)"_s, u"PDF (.pdf)"_s}));
    EXPECT_EQ(format->currentIndex(), 0);
    EXPECT_EQ(window.find<QLabel>("creator-export-note")->text(),
              u"Bu pencere açıldığındaki belge içeriği dışa aktarılır; kaydedilmemiş ve daraltılmış içerikler "
              u"dahildir. Sütunlar dosyada sırayla yer alır. Süre geçmişi ve hesap bilgileri eklenmez. Bu dosya "
              u"uygulama yedeği değildir."_s);
    EXPECT_EQ(window.error(), QString());
    EXPECT_FALSE(window.busy());
    EXPECT_EQ(window.find<QPushButton>("creator-export-cancel")->text(), u"Vazgeç"_s);
    EXPECT_EQ(window.find<QPushButton>("creator-export-save")->text(), u"Dosyaya kaydet"_s);
    EXPECT_TRUE(testing::saveScreenshotWith(window.page.page, *window.dialog, u"creator-export-dialog"_s));

    const QString descriptions[] = {
        u"Markdown; başlık, alıntı, liste, bağlantı ve yazı biçimlerini taşır. Renk, vurgu, yazı boyutu ve paragraf "
        u"düzeni CSS ile yazılır; görüntüleme okuyucunun HTML/CSS desteğine bağlıdır."_s,
        u"TXT, metni, alıntıları ve madde işaretlerini taşır; renk, yazı boyutu ve hizalama gibi görsel biçimler "
        u"korunmaz."_s,
        u"PDF, A4 sayfa düzeninde çevrimdışı hazırlanır. Yalnız belge içeriği yer alır; hesap ve süre bilgileri "
        u"eklenmez."_s,
    };
    auto *description = window.find<QLabel>("creator-export-format-description");
    // Ends on entry 0 again to show that the description also changes back, not just forward from
    // its initial text.
    for (int entry : {0, 1, 2, 0}) {
        window.choose("creator-export-format", entry);
        EXPECT_EQ(description->text(), descriptions[entry]);
    }
    window.dialog->reject();
}

TEST(CreatorDocumentExportDialog, SavesTheChosenColumnsInTheChosenFormatUnderTheTitlesName)
{
    // Each case opens a fresh dialog, picks scope and format by entry number, and states what the
    // host must receive. The fields for the other kind of save stay empty and are not compared.
    const struct {
        const char *name;
        const char *title;
        // Entry number in the scope list, not a column index: 0 is all columns, 1 is the column
        // with index 1 ("ikinci"), 2 is the column with index 0 ("bir", "iki").
        int scope;
        int format;
        // Markdown joins lines with two trailing spaces, its hard line break, while plain text
        // joins them with a bare newline. The "--- 1. sütun ---" headings appear when several
        // columns are saved together and are left out for a single one.
        const char *text; // none: a PDF
        CreatorDocumentExportFormat textFormat;
        QList<int> pdfColumns;
        // Derived from the title: characters that file names cannot hold become dashes, so "a:b?"
        // gives "a-b-", and the format adds its extension. "CON" is a reserved device name on
        // Windows, so the fixed name "Orvel-belge" takes its place.
        const char *fileName;
    } cases[] = {
        {"every column in Markdown, in index order", "Haftalık plan", 0, 0,
         "--- 1. sütun ---\nbir  \niki\n\n--- 2. sütun ---\nikinci", CreatorDocumentExportFormat::markdown, {},
         "Haftalık plan.md"},
        {"one column as plain text has no heading", "a:b?", 2, 1, "bir\niki", CreatorDocumentExportFormat::text, {},
         "a-b-.txt"},
        {"a device name as the title", "CON", 1, 0, "ikinci", CreatorDocumentExportFormat::markdown, {},
         "Orvel-belge.md"},
        {"every column as a PDF, sorted", "Plan", 0, 2, nullptr, {}, {0, 1}, "Plan.pdf"},
        {"one column as a PDF", "Plan", 1, 2, nullptr, {}, {1}, "Plan.pdf"},
        {"a PDF is given the title as written, for its metadata", "a:b?", 0, 2, nullptr, {}, {0, 1}, "a-b-.pdf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExportDialogWindow window(QString::fromUtf8(c.title));
        window.choose("creator-export-scope", c.scope);
        window.choose("creator-export-format", c.format);
        window.save();
        // Which list is filled shows the route the dialog took. The other list must stay empty, so
        // that a choice does not start both kinds of save.
        if (c.text) {
            ASSERT_EQ(window.hosts.texts.size(), 1u);
            EXPECT_EQ(window.hosts.texts[0].text, QString::fromUtf8(c.text));
            EXPECT_EQ(window.hosts.texts[0].format, c.textFormat);
            EXPECT_EQ(window.hosts.texts[0].fileName, QString::fromUtf8(c.fileName));
            EXPECT_TRUE(window.hosts.pdfs.empty());
        } else {
            ASSERT_EQ(window.hosts.pdfs.size(), 1u);
            EXPECT_EQ(window.hosts.pdfs[0].columns, c.pdfColumns);
            EXPECT_EQ(window.hosts.pdfs[0].fileName, QString::fromUtf8(c.fileName));
            // The title reaches the PDF action unaltered, "a:b?" included; the replacement of
            // characters applies to the file name alone.
            EXPECT_EQ(window.hosts.pdfs[0].title, QString::fromUtf8(c.title));
            EXPECT_TRUE(window.hosts.texts.empty());
        }
        window.hosts.answer(true);
        EXPECT_TRUE(testing::processEventsUntil([&] { return window.closed(); }));
        EXPECT_EQ(window.results, std::vector<bool>{true});
    }
}

TEST(CreatorDocumentExportDialog, CannotBeDismissedOrStartedAgainWhileASaveRuns)
{
    ExportDialogWindow window;
    // HostSaves leaves this save unanswered, which holds the dialog in its busy state for all the
    // checks up to answer().
    window.save();
    ASSERT_EQ(window.hosts.texts.size(), 1u);
    EXPECT_TRUE(window.busy());
    for (const char *key : {"creator-export-scope", "creator-export-format"})
        EXPECT_FALSE(window.find<QComboBox>(key)->isEnabled()) << key;
    for (const char *key : {"creator-export-cancel", "creator-export-save"})
        EXPECT_FALSE(window.find<QPushButton>(key)->isEnabled()) << key;
    EXPECT_TRUE(testing::saveScreenshotWith(window.page.page, *window.dialog, u"creator-export-dialog-busy"_s));

    // Escape, closing the window and a direct reject() are separate ways out, and a running save
    // has to block all three. Events are processed afterwards so that anything they queued has
    // taken effect before the check.
    QTest::keyClick(window.dialog, Qt::Key_Escape);
    window.dialog->close();
    window.dialog->reject();
    QApplication::processEvents();
    ASSERT_TRUE(window.dialog);
    EXPECT_TRUE(window.dialog->isVisible());
    // The save button is disabled, so this click must not reach the host a second time.
    window.save();
    EXPECT_EQ(window.hosts.texts.size(), 1u);

    // The user cancelled the save dialog: back to choosing, nothing to say.
    window.hosts.answer(false);
    ASSERT_TRUE(window.dialog);
    EXPECT_FALSE(window.busy());
    EXPECT_EQ(window.error(), QString());
    EXPECT_TRUE(window.find<QPushButton>("creator-export-save")->isEnabled());
    // No result yet: cancelling the save dialog is not the end of the export dialog, which reports
    // once it closes.
    EXPECT_TRUE(window.results.empty());

    QTest::mouseClick(window.find<QPushButton>("creator-export-cancel"), Qt::LeftButton);
    EXPECT_TRUE(testing::processEventsUntil([&] { return window.closed(); }));
    EXPECT_EQ(window.results, std::vector<bool>{false});
}

// Failures arrive as exception pointers, and the type decides the message. The two PDF content
// errors get the long explanation plus a detail line, while other errors get the general one
// without their own text.
TEST(CreatorDocumentExportDialog, TellsContentThePdfCannotShowApartFromOtherFailures)
{
    const struct {
        const char *name;
        int format;
        // U+1F600 appears nowhere in the default columns, so the second case expects the character
        // and its code but no line or position. The refusal test further down covers characters
        // that can be located.
        std::exception_ptr failure;
        QString message;
    } cases[] = {
        {"the PDF cannot lay the text out, and says why", 2,
         std::make_exception_ptr(PdfUnsupportedContentError(u"Düzen desteklenmiyor."_s)),
         kUnsupported + u"\nDüzen desteklenmiyor."_s},
        {"the PDF cannot draw a character the document no longer holds", 2,
         std::make_exception_ptr(PdfUnsupportedCharacterError(u"yok"_s, 0x1F600)),
         kUnsupported + u"\nİlk desteklenmeyen karakter: 😀 (U+1F600)."_s},
        {"the PDF writer broke", 2, std::make_exception_ptr(StateError(u"broken"_s)), kFailed},
        {"the text file could not be written", 1, std::make_exception_ptr(StateError(u"disk"_s)), kFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExportDialogWindow window;
        window.choose("creator-export-format", c.format);
        window.save();
        window.hosts.answer(false, c.failure);
        ASSERT_TRUE(window.dialog);
        EXPECT_EQ(window.error(), c.message);
        EXPECT_FALSE(window.busy());
        // The next attempt clears the message while it runs.
        window.save();
        EXPECT_EQ(window.error(), QString());
        // The second save has to be answered before reject(), because a busy dialog refuses to
        // close. False without a failure returns it to choosing.
        window.hosts.answer(false);
        window.dialog->reject();
    }
}

TEST(CreatorDocumentExportDialog, AMarkdownFormatThatDoesNotFitItsTextSavesNothing)
{
    CreatorIdeaDocumentBlock broken = paragraph(u"ab"_s);
    // The bold range reaches to 9 while the text "ab" has two characters, so the format cannot be
    // applied to it.
    broken.textFormat = DocumentTextFormat(0, {{0, 9, int(DocumentTextMark::bold)}});
    ExportDialogWindow window(u"Plan"_s, {CreatorDocumentExportColumn(0, {broken})});
    window.save();
    // The dialog opens on Markdown, and turning the columns into text fails before the host is
    // asked. The failure is shown in the dialog, which stays usable and not busy.
    EXPECT_TRUE(window.hosts.texts.empty());
    EXPECT_EQ(window.error(), kFailed);
    EXPECT_FALSE(window.busy());
    window.dialog->reject();
}

TEST(CreatorDocumentExportDialog, AnAnswerAfterTheDialogClosedChangesNothing)
{
    ExportDialogWindow window;
    window.save();
    // Taken out of the host so that it can be called after the dialog is gone, as a slow write
    // would do.
    CreatorDocumentSaveDone late = std::move(window.hosts.pending);
    // Calling done() closes the dialog even though the save is still running, unlike the reject()
    // that a busy dialog ignores.
    window.dialog->done(QDialog::Rejected);
    ASSERT_TRUE(testing::processEventsUntil([&] { return window.closed(); }));
    // The late success must neither touch the closed dialog nor add a second result: closing
    // already reported false, and that stands.
    late(true, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(window.results, std::vector<bool>{false});
}

// The export dialog over `columns` whose PDF action is the standard one: the columns projected
// onto the editor's A4 pages, rendered and offered to `saveDialog`; the PDF format is chosen.
struct PdfExportDialogWindow {
    explicit PdfExportDialogWindow(const QString &text)
        : PdfExportDialogWindow(QList<CreatorDocumentExportColumn>{CreatorDocumentExportColumn(0, {paragraph(text)})})
    {
    }
    explicit PdfExportDialogWindow(QList<CreatorDocumentExportColumn> columns)
    {
        // The dialog is opened here and not by the window's own constructor because the PDF action
        // captures this object. Text saves still go to the recording host.
        window.open(u"Plan"_s, std::move(columns), window.hosts.text(),
                    [this](const QList<CreatorDocumentExportColumn> &columns, const QString &title,
                           const QString &fileName, CreatorDocumentSaveDone done) {
                        saveCreatorDocumentPdfExport(
                            [this, columns, title](CreatorDocumentPdfDone rendered) {
                                exportCreatorDocumentPdf(
                                    columns, workers, nullptr,
                                    [this, rendered](QByteArray bytes, std::exception_ptr failure) {
                                        // Keeps the writer's own error before passing it on. The
                                        // dialog shows a message of its own making, so this is
                                        // where a test can see the original exception.
                                        renderFailure = failure;
                                        rendered(std::move(bytes), failure);
                                    },
                                    title);
                            },
                            fileName, saveDialog, {}, std::move(done));
                    });
        window.choose("creator-export-format", 2);
    }

    WorkerPool workers;
    InMemorySaveFileDialog saveDialog;
    std::exception_ptr renderFailure;
    // Declared last so that it is destroyed first, while the workers and the save dialog that its
    // PDF action refers to still exist. The nullptr selects the constructor that opens no dialog.
    ExportDialogWindow window{nullptr};
};

TEST(CreatorDocumentExportDialog, APdfOfTheDocumentOnScreenIsOfferedToTheSaveDialog)
{
    PdfExportDialogWindow pdf(u"Haftalık plan"_s);
    pdf.window.save();
    // Rendering finishes on a later turn of the event loop, so events are pumped until the
    // finished bytes reach the save dialog.
    ASSERT_TRUE(testing::processEventsUntil([&] { return pdf.saveDialog.isAsking(); }, 30000));
    EXPECT_FALSE(pdf.renderFailure);
    ASSERT_EQ(pdf.saveDialog.requests().size(), 1u);
    // The name comes from the title "Plan", not from the document text "Haftalık plan".
    EXPECT_EQ(pdf.saveDialog.requests()[0].suggestedName, u"Plan.pdf"_s);
    EXPECT_TRUE(pdf.saveDialog.requests()[0].bytes.startsWith("%PDF-"));
    // The file is stored once a path is chosen. The stored bytes are then compared with those
    // offered, which shows that nothing changed them on the way.
    pdf.saveDialog.choose(u"/belgeler/Plan.pdf"_s);
    ASSERT_TRUE(testing::processEventsUntil([&] { return pdf.window.closed(); }));
    EXPECT_EQ(pdf.window.results, std::vector<bool>{true});
    EXPECT_EQ(pdf.saveDialog.files().value(u"/belgeler/Plan.pdf"_s), pdf.saveDialog.requests()[0].bytes);
}

// The refusal once named no character and was cut off at the dialog's bottom edge: it names the
// first character the PDF cannot draw, as the user sees it, and where it stands, and the dialog
// grows until the whole message shows.
TEST(CreatorDocumentExportDialog, APdfRefusalNamesTheFirstCharacterItCannotDrawAndWhereAndShowsWhole)
{
    // Row and column count from zero here and from one in the message: cell (1, 1) is reported as
    // row 2, column 2. "Tokyo " takes six characters, so 漢 is the seventh.
    const auto cells = [](const QString &id, int row, int column) {
        return DocumentTableCell(id, row == 1 && column == 1 ? u"Tokyo 漢字"_s : u"hücre"_s);
    };
    // Positions count characters as the user sees them. "Harika " is seven long, so the emoji is
    // the eighth although it takes two UTF-16 units. The thumb with its skin tone counts as one
    // character at position 7 after "Tamam ", and both its code points are listed.
    const struct {
        const char *name;
        QList<CreatorDocumentExportColumn> columns;
        // The writer's message names a single code point, so the thumb appears here without its
        // skin tone; the dialog works out the full character and its place.
        QString renderMessage;
        QString named;
    } cases[] = {
        {"an emoji in a line", {CreatorDocumentExportColumn(0, {paragraph(u"Harika 😀"_s)})},
         u"Noto Sans PDF fontu şu karakteri desteklemiyor: 😀 (U+1F600)."_s,
         u"İlk desteklenmeyen karakter: 😀 (U+1F600), 1. satır, 8. karakter."_s},
        {"a skin tone is named with its base, counted as one character",
         {CreatorDocumentExportColumn(0, {paragraph(u"Plan"_s), paragraph(u"Tamam 👍🏽 ve 😀"_s)})},
         u"Noto Sans PDF fontu şu karakteri desteklemiyor: 👍 (U+1F44D)."_s,
         u"İlk desteklenmeyen karakter: 👍🏽 (U+1F44D U+1F3FD), 2. satır, 7. karakter."_s},
        {"a letter of another script in a table cell",
         {CreatorDocumentExportColumn(0, {paragraph(u"Şehirler"_s), pdf_test::tableBlock(u"t"_s, 2, 2, false, cells)})},
         u"Noto Sans PDF fontu şu karakteri desteklemiyor: 漢 (U+6F22)."_s,
         u"İlk desteklenmeyen karakter: 漢 (U+6F22), 2. satırdaki tablonun 2. satır, 2. sütun hücresi, 7. karakter."_s},
        {"the column is named when the document has several",
         {CreatorDocumentExportColumn(0, {paragraph(u"bir"_s)}), CreatorDocumentExportColumn(1, {paragraph(u"iki 😀"_s)})},
         u"Noto Sans PDF fontu şu karakteri desteklemiyor: 😀 (U+1F600)."_s,
         u"İlk desteklenmeyen karakter: 😀 (U+1F600), 2. sütun, 1. satır, 5. karakter."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PdfExportDialogWindow pdf(c.columns);
        ExportDialogWindow &window = pdf.window;
        window.save();
        ASSERT_TRUE(testing::processEventsUntil([&] { return !window.busy(); }, 30000));
        ASSERT_TRUE(pdf.renderFailure);
        // Rethrowing is the way to learn the type behind an exception pointer. Any other type is
        // recorded as a failure, because the dialog's message alone would not show it.
        try {
            std::rethrow_exception(pdf.renderFailure);
        } catch (const PdfUnsupportedCharacterError &error) {
            EXPECT_EQ(error.message(), c.renderMessage);
        } catch (...) {
            ADD_FAILURE() << "not a refused character";
        }
        EXPECT_EQ(window.error(), kUnsupported + u'\n' + c.named);
        // A refused document must not get as far as the save dialog, let alone leave a file.
        EXPECT_TRUE(pdf.saveDialog.requests().empty());
        EXPECT_TRUE(pdf.saveDialog.files().isEmpty());

        // Every line of the message lies inside the part of the dialog that shows, unscrolled.
        QApplication::processEvents();
        auto *line = window.find<QLabel>("creator-export-error");
        auto *scroll = window.find<QScrollArea>("creator-export-scroll");
        // heightForWidth() is the height the wrapped text needs at the label's present width; a
        // smaller label would cut lines off.
        EXPECT_GE(line->height(), line->heightForWidth(line->width()));
        // Makes sure that the message really runs over more than two lines, since a short one
        // would fit without the dialog growing.
        EXPECT_GT(line->height(), 2 * line->fontMetrics().height());
        // The label's rectangle is moved into the viewport's coordinates so that the two can be
        // compared directly.
        const QRect shown = QRect(line->mapTo(scroll->viewport(), QPoint()), line->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << shown.bottom() << " > " << scroll->viewport()->height();
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_LE(window.dialog->width(), 520);
        // The loop variable is a reference into the array, so the pointer difference is the case's
        // index, and each case gets its own screenshot name, 0 to 3.
        EXPECT_TRUE(testing::saveScreenshotWith(window.page.page, *window.dialog,
                                                u"creator-export-dialog-unsupported-"_s + QString::number(&c - cases)));
        window.dialog->reject();
    }
}

} // namespace
} // namespace orvel
