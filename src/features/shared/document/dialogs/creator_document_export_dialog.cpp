/*
 * Shows the export dialog, where the user picks a scope and a file format, and runs one save at a
 * time. The combo boxes write the choice into members, and the export step reads those, marks the
 * dialog busy and calls the text or PDF save action from the config. Both actions answer through
 * one callback that ends in the same finishing step. A written file closes the dialog with true, a
 * failure shows the error line, and a save that simply did not happen leaves the dialog open for
 * another try.
 */
#include "features/shared/document/dialogs/creator_document_export_dialog.h"

#include "domain/document/export/creator_document_export.h"
#include "domain/document/export/creator_document_file_name.h"
#include "editor/pdf/pdf_unsupported_content_error.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/dialog_error_line.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/document/dialogs/unsupported_pdf_character_text.h"
#include "features/shared/document/text_styles.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Serves both as the maximum width and as the width the dialog is resized to, so the height is
// measured for the width really used.
constexpr int kExportDialogMaxWidth = 520;
constexpr int kExportDialogTitlePixelSize = 20;
// What the dialog leaves free of its window's height.
constexpr int kExportDialogWindowMargin = 96;

enum class CreatorExportKind { markdown, text, pdf };

// One row of the format field. The texts are plain UTF-16 pointers so that the table can be
// constexpr; they become QStrings where they are shown.
struct CreatorExportKindEntry {
    CreatorExportKind kind;
    const char16_t *label;
    const char16_t *description;
};

// In the order the format field lists them.
constexpr CreatorExportKindEntry kCreatorExportKinds[] = {
    {CreatorExportKind::markdown, u"Markdown (.md)",
     u"Markdown; başlık, alıntı, liste, bağlantı ve yazı biçimlerini taşır. Renk, vurgu, yazı boyutu ve paragraf "
     u"düzeni CSS ile yazılır; görüntüleme okuyucunun HTML/CSS desteğine bağlıdır."},
    {CreatorExportKind::text, u"Düz metin (.txt)",
     u"TXT, metni, alıntıları ve madde işaretlerini taşır; renk, yazı boyutu ve hizalama gibi görsel biçimler "
     u"korunmaz."},
    {CreatorExportKind::pdf, u"PDF (.pdf)",
     u"PDF, A4 sayfa düzeninde çevrimdışı hazırlanır. Yalnız belge içeriği yer alır; hesap ve süre bilgileri "
     u"eklenmez."},
};

const char16_t *const kCreatorExportNote =
    u"Bu pencere açıldığındaki belge içeriği dışa aktarılır; kaydedilmemiş ve daraltılmış içerikler dahildir. "
    u"Sütunlar dosyada sırayla yer alır. Süre geçmişi ve hesap bilgileri eklenmez. Bu dosya uygulama yedeği değildir.";
// Only the first part of the message: _pdfFailureText adds a line break and the detail of what was
// refused.
const char16_t *const kCreatorExportUnsupportedPdf =
    u"Bu belgedeki bazı karakterler veya metin düzeni henüz PDF aktarımında desteklenmiyor. Belgeniz değişmedi; TXT "
    u"veya Markdown olarak dışa aktarabilirsiniz.";
// Shown for text and Markdown failures, and for PDF failures other than the two
// unsupported-content errors.
const char16_t *const kCreatorExportFailed = u"Dosya kaydedilemedi. İzinleri ve boş alanı kontrol edip yeniden deneyin.";

// The label is returned without a parent; the layout it is added to gives it one. Plain text
// format keeps Qt from reading the text as markup.
QLabel *exportDialogText(const QString &key, const QString &text, bool muted)
{
    auto *label = new QLabel(text);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(smallBodyFont(label->font()));
    if (muted)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A drop-down across the whole width with its label above it.
QWidget *exportDialogField(const QString &label, QComboBox *field)
{
    auto *caption = new QLabel(label);
    // Ties the caption to the field, so accessibility tools can name the combo box by it.
    caption->setBuddy(field);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

class CreatorDocumentExportDialog : public QDialog {
public:
    // The widgets are created without parents; the layouts and the scroll area adopt them in the
    // body. The description stays null until the format field is set up, so _showKind must not run
    // before that.
    CreatorDocumentExportDialog(QWidget *root, CreatorDocumentExportDialogConfig config, DialogPop<bool> pop)
        : QDialog(root), _config(std::move(config)), _pop(std::move(pop)), _root(root), _content(new QWidget),
          _scroll(new QScrollArea), _scope(new QComboBox),
          _format(new QComboBox), _description(nullptr), _error(new QLabel), _progress(new QProgressBar),
          _cancel(new QPushButton(u"Vazgeç"_s)),
          _save(new QPushButton(orvelIcon(OrvelIcon::save, OrvelTheme::onPrimary()), u"Dosyaya kaydet"_s))
    {
        setObjectName(u"creator-document-export-dialog"_s);
        const QString title = u"Belgeyi dışa aktar"_s;
        setWindowTitle(title);
        setMaximumWidth(kExportDialogMaxWidth);

        auto *heading = new QLabel(title);
        heading->setObjectName(u"creator-export-title"_s);
        QFont large = heading->font();
        large.setPixelSize(kExportDialogTitlePixelSize);
        heading->setFont(large);

        _scope->setObjectName(u"creator-export-scope"_s);
        // Entry 0 stands for the whole document and carries the column count, so three columns
        // give "Tüm sütunlar (3)" followed by one entry for each column.
        _scope->addItem(u"Tüm sütunlar ("_s + QString::number(_config.columns.size()) + u')');
        for (const CreatorDocumentExportColumn &column : _config.columns)
            _scope->addItem(QString::number(qint64(column.index()) + 1) + u". sütun"_s);
        connect(_scope, &QComboBox::activated, this, [this](int entry) {
            // The entries are shifted by one against the list: entry 2 picks columns[1]. What is
            // stored is that column's own index, not its place in the list.
            _column = entry == 0 ? std::nullopt : std::optional<int>(_config.columns[entry - 1].index());
        });

        _format->setObjectName(u"creator-export-format"_s);
        for (const CreatorExportKindEntry &entry : kCreatorExportKinds)
            _format->addItem(QString::fromUtf16(entry.label));
        _description = exportDialogText(u"creator-export-format-description"_s, {}, false);
        // The entry number is used directly as a table row, so the field must be filled in table
        // order. The activated signal comes only from the user, so setCurrentIndex in _showKind
        // does not call back into this.
        connect(_format, &QComboBox::activated, this, [this](int entry) {
            _kind = kCreatorExportKinds[entry].kind;
            _showKind();
        });

        prepareDialogErrorLine(*_error, u"creator-export-error"_s, palette());
        _progress->setObjectName(u"creator-export-progress"_s);
        // An empty range makes Qt show a moving bar without a percentage, as the save reports no
        // progress.
        _progress->setRange(0, 0);
        _progress->setTextVisible(false);
        _progress->setFixedHeight(4);
        _progress->hide();

        auto *column = new QVBoxLayout(_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        column->addWidget(exportDialogField(u"Kapsam"_s, _scope));
        column->addWidget(exportDialogField(u"Dosya biçimi"_s, _format));
        column->addWidget(_description);
        column->addWidget(exportDialogText(u"creator-export-note"_s, QString::fromUtf16(kCreatorExportNote), true));
        column->addWidget(_error);
        column->addWidget(_progress);
        // Takes up the spare height, so the fields stay together at the top.
        column->addStretch(1);

        _scroll->setObjectName(u"creator-export-scroll"_s);
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Lets the content follow the width of the scroll area, which the wrapped labels need;
        // with a horizontal bar switched off, nothing could be scrolled sideways.
        _scroll->setWidgetResizable(true);
        // Comes after the layout was set on the content, since Qt does not show a content widget
        // whose layout is added later.
        _scroll->setWidget(_content);

        _cancel->setObjectName(u"creator-export-cancel"_s);
        styleTextDialogAction(*_cancel);
        _save->setObjectName(u"creator-export-save"_s);
        styleFilledDialogAction(*_save, true);
        connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(_save, &QPushButton::clicked, this, [this] { _export(); });

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 24, 24, 20);
        outer->setSpacing(16);
        outer->addWidget(heading);
        outer->addWidget(_scroll, 1);
        outer->addLayout(dialogActionRow({_cancel, _save}));

        // The description must have its text before the height is measured, so this order matters.
        _showKind();
        _fitToContent();
    }

    // Escape, the window's close and "Vazgeç" all end here; none ends a save that runs.
    void reject() override
    {
        if (!_busy)
            QDialog::reject();
    }

private:
    // As tall as the content at the dialog's width, within what the window leaves free; only
    // what does not fit then scrolls. Run again whenever the error line changes, so a message
    // of several lines is seen whole.
    void _fitToContent()
    {
        // Subtracts the left and right margins of the outer layout, 24 each: 520 - 48 leaves 472
        // for the content.
        const int innerWidth = kExportDialogMaxWidth - 48;
        // Makes the layout take in text and visibility changes made just before, which the
        // measurement would otherwise miss.
        _content->layout()->activate();
        const int wanted =
            _content->hasHeightForWidth() ? _content->heightForWidth(innerWidth) : _content->sizeHint().height();
        // With a root 800 high the room is 800 - 96 - 140 = 564: content of 700 gets 564 and
        // scrolls, content of 300 gets its 300. Without a root there is no limit.
        const int room = _root ? _root->height() - kExportDialogWindowMargin - 140 : wanted;
        // The floor of 160 keeps a small window from squeezing the area away: a root 300 high
        // leaves a room of 64, yet tall content still gets 160.
        _scroll->setMinimumHeight(std::min(wanted, std::max(160, room)));
        // Must follow the new minimum height, because the dialog's size hint is worked out from
        // it.
        resize(kExportDialogMaxWidth, sizeHint().height());
    }

    void _showKind()
    {
        // Each kind has a row in the table, so the result is used without a check for the end. A
        // new kind needs a row as well.
        const auto entry = std::find_if(std::begin(kCreatorExportKinds), std::end(kCreatorExportKinds),
                                        [this](const CreatorExportKindEntry &e) { return e.kind == _kind; });
        _format->setCurrentIndex(int(entry - std::begin(kCreatorExportKinds)));
        _description->setText(QString::fromUtf16(entry->description));
    }

    void _setBusy(bool busy)
    {
        // The flag is what reject and _export test; disabling the buttons alone would not stop
        // Escape or the window's close.
        _busy = busy;
        for (QWidget *control : std::initializer_list<QWidget *>{_scope, _format, _cancel, _save})
            control->setEnabled(!busy);
        _progress->setVisible(busy);
    }

    void _showError(const std::optional<QString> &message)
    {
        // No message empties and hides the line, and the dialog is then fitted again without it.
        _error->setText(message.value_or(QString()));
        _error->setVisible(message.has_value());
        _fitToContent();
    }

    void _export()
    {
        if (_busy)
            return;
        QList<CreatorDocumentExportColumn> selected;
        // Without a chosen column each one passes; with 1 chosen, only the column whose index is 1
        // does.
        for (const CreatorDocumentExportColumn &column : _config.columns)
            if (!_column || column.index() == *_column)
                selected.push_back(column);
        selected = creatorDocumentExportColumnsInOrder(std::move(selected));
        // Kept for a later PDF failure, whose message looks up the refused character in exactly
        // these columns.
        _exported = selected;
        _setBusy(true);
        // Removes the message of an earlier attempt, so it does not stand beside the running
        // progress bar.
        _showError(std::nullopt);

        const CreatorExportKind kind = _kind;
        const QPointer<CreatorDocumentExportDialog> alive(this);
        // The answer may come after the dialog was destroyed or hidden; it is then dropped, so no
        // result is popped for a dialog that has already ended. The kind travels along so that the
        // failure text fits the save that was started.
        CreatorDocumentSaveDone done = [alive, kind](bool written, std::exception_ptr failure) {
            if (alive && alive->isVisible())
                alive->_finished(kind, written, failure);
        };
        // Catches what is thrown before an action returns, including by the text rendering here.
        // Without it the dialog would stay busy and could not be closed.
        try {
            if (kind == CreatorExportKind::pdf) {
                _config.savePdf(selected, _config.documentTitle, creatorDocumentPdfFileName(_config.documentTitle),
                                std::move(done));
                return;
            }
            const CreatorDocumentExportFormat format =
                kind == CreatorExportKind::markdown ? CreatorDocumentExportFormat::markdown : CreatorDocumentExportFormat::text;
            const QString text = exportCreatorDocument(selected, format);
            _config.saveText(text, format, creatorDocumentExportFileName(_config.documentTitle, format), std::move(done));
        } catch (...) {
            _finished(kind, false, std::current_exception());
        }
    }

    void _finished(CreatorExportKind kind, bool written, std::exception_ptr failure)
    {
        if (!failure && written) {
            // Cleared before the pop, since reject refuses to close a busy dialog. The controls
            // stay disabled because the dialog is on its way out.
            _busy = false;
            _pop(true);
            return;
        }
        _setBusy(false);
        // Neither written nor failed, as when the save was no longer available: the dialog becomes
        // usable again and shows no error.
        if (!failure)
            return;
        _showError(kind == CreatorExportKind::pdf ? _pdfFailureText(failure) : QString::fromUtf16(kCreatorExportFailed));
    }

    // Content the PDF cannot show: the fixed sentence, then what it is and where it stands, so
    // the user can change it.
    QString _pdfFailureText(const std::exception_ptr &failure) const
    {
        const QString unsupported = QString::fromUtf16(kCreatorExportUnsupportedPdf) + u'\n';
        try {
            // An exception_ptr cannot be inspected directly, so it is thrown again here and sorted
            // by type.
            std::rethrow_exception(failure);
        } catch (const PdfUnsupportedCharacterError &refused) {
            // The last argument counts the columns offered by the dialog, not those exported: one
            // column picked out of three still passes true.
            return unsupported + unsupportedPdfCharacterText(refused.codePoint(), _exported,
                                                             _config.columns.size() > 1);
        } catch (const PdfUnsupportedContentError &refused) {
            return unsupported + refused.message();
        } catch (...) {
        }
        return QString::fromUtf16(kCreatorExportFailed);
    }

    CreatorDocumentExportDialogConfig _config;
    DialogPop<bool> _pop;
    // The root may be destroyed before the dialog; _fitToContent then goes by the content alone.
    QPointer<QWidget> _root;
    QWidget *_content;
    QScrollArea *_scroll;
    CreatorExportKind _kind = CreatorExportKind::markdown;
    std::optional<int> _column; // none: every column
    // Set at the start of each export, already in output order.
    QList<CreatorDocumentExportColumn> _exported; // what the running or last save was given
    bool _busy = false;
    QComboBox *_scope;
    QComboBox *_format;
    QLabel *_description;
    QLabel *_error;
    QProgressBar *_progress;
    QPushButton *_cancel;
    QPushButton *_save;
};

} // namespace

QDialog *showCreatorDocumentExportDialog(QWidget *context, CreatorDocumentExportDialogConfig config,
                                         std::function<void(bool written)> onResult)
{
    // The builder moves the config into the dialog, so it is good for one call only. Closing
    // without a result arrives as an empty optional and is reported as false, the same as nothing
    // written.
    return showOrvelDialog<bool>(
        context,
        [config = std::move(config)](QWidget *root, DialogPop<bool> pop) mutable -> QDialog * {
            return new CreatorDocumentExportDialog(root, std::move(config), std::move(pop));
        },
        [onResult = std::move(onResult)](std::optional<bool> written) { onResult(written.value_or(false)); });
}

} // namespace orvel
