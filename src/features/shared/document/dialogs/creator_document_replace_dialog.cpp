/*
 * Replaces text across the document's columns in two steps: a review builds a plan and shows its
 * counts, and applying hands that same plan to the host. _reviewChanges stores the plan in _plan
 * along with the inputs it was made for in _reviewed. Changing an input or the document keeps the
 * plan on screen, but _staleMessage then reports it as outdated and applying is off.
 * _applyReviewedChanges repeats that check, calls the host's apply and closes with the number of
 * changed matches. Controllers, availability and input fields all trigger _refresh, which sets the
 * texts and enabled states.
 */
#include "features/shared/document/dialogs/creator_document_replace_dialog.h"

#include "core/errors/errors.h"
#include "editor/find/editor_find_field.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/document/text_styles.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kReplaceKey = u"creator-document-replace-"_s;
// Shared by the notice at the top and by _staleMessage, so both describe the lost document in the
// same words.
const QString kReplaceUnavailable = u"Belge veya kayıt durumu değişti. Pencereyi kapatıp belgeyi kontrol edin."_s;

// What a plan was reviewed for.
struct ReplaceInputs {
    QString query;
    QString replacement;
    // The column's own index, not its row in the scope box; empty means all columns.
    std::optional<int> column;
    bool caseSensitive = false;

    // Compares all four fields, so a change of scope or case alone also makes a plan outdated.
    bool operator==(const ReplaceInputs &other) const = default;
};

bool hasLineBreak(const QString &text) { return !isEditorSearchSingleLine(text); }

class CreatorDocumentReplaceDialog : public QDialog {
public:
    CreatorDocumentReplaceDialog(QWidget *root, CreatorDocumentReplaceDialogConfig config, DialogPop<int> pop)
        : QDialog(root), _config(std::move(config)), _pop(std::move(pop))
    {
        setObjectName(kReplaceKey + u"dialog"_s);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(recoveryDialogNote({}, u"Metin satırları ve tablo hücreleri aramaya dahildir."_s));
        _unavailable = recoveryDialogNote(kReplaceKey + u"unavailable"_s, kReplaceUnavailable);
        column->addWidget(_unavailable);
        column->addWidget(new QLabel(u"Kapsam"_s));
        _scope = new QComboBox;
        _scope->setObjectName(kReplaceKey + u"scope"_s);
        _scope->addItem(creatorOverviewScopeLabel(std::nullopt, int(_config.columns.size())));
        for (const CreatorOverviewColumn &overview : _config.columns)
            _scope->addItem(creatorOverviewScopeLabel(overview.index, 0));
        // Connected after the box is filled: adding the first item already changes the current
        // index, and _inputChanged would then reach widgets that don't exist yet.
        connect(_scope, &QComboBox::currentIndexChanged, this, [this](int entry) {
            // Row 0 means all columns and -1 means no current row; both give an empty scope. Row 2
            // gives the index of _config.columns[1].
            _column = entry <= 0 ? std::nullopt : std::optional(_config.columns[entry - 1].index);
            _inputChanged();
        });
        column->addWidget(_scope);
        _query = _field(column, u"Aranacak metin"_s, kReplaceKey + u"query"_s, {});
        _query->addAction(orvelIcon(OrvelIcon::search, palette().color(QPalette::PlaceholderText)),
                          QLineEdit::LeadingPosition);
        _replacement = _field(column, u"Yerine yazılacak metin"_s, kReplaceKey + u"text"_s,
                              u"Boş bırakarak eşleşen metni silin"_s);
        auto *row = new QHBoxLayout;
        _case = new QCheckBox(u"Büyük/küçük harfe duyarlı"_s);
        _case->setObjectName(kReplaceKey + u"case"_s);
        connect(_case, &QCheckBox::toggled, this, [this] { _inputChanged(); });
        _review = new QPushButton(orvelIcon(OrvelIcon::search, palette().color(QPalette::ButtonText)), QString());
        _review->setObjectName(kReplaceKey + u"review"_s);
        connect(_review, &QPushButton::clicked, this, [this] { _reviewChanges(); });
        row->addWidget(_case, 1);
        row->addWidget(_review);
        column->addLayout(row);

        _planScope = new QLabel;
        _planScope->setFont(smallTitleFont(_planScope->font()));
        _resultCount = new QLabel;
        _resultCount->setObjectName(kReplaceKey + u"result-count"_s);
        _nothing = new QLabel(u"Değiştirilecek metin bulunamadı."_s);
        // A document has a handful of columns: a plain scrolling column of rows holds them.
        _previewList = new QScrollArea;
        _previewList->setObjectName(kReplaceKey + u"preview-list"_s);
        _previewList->setWidgetResizable(true);
        _previewList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _note = recoveryDialogNote(kReplaceKey + u"note"_s, _config.note);
        for (QWidget *widget : {static_cast<QWidget *>(_planScope), static_cast<QWidget *>(_resultCount),
                                static_cast<QWidget *>(_nothing), static_cast<QWidget *>(_previewList),
                                static_cast<QWidget *>(_note)})
            column->addWidget(widget);
        _messageLine = recoveryDialogNote(kReplaceKey + u"message"_s, {});
        showAsRecoveryError(*_messageLine);
        column->addWidget(_messageLine);
        column->addStretch(1);

        QScrollArea *scroll = recoveryScrollArea(content, kReplaceKey + u"dialog-scroll"_s);
        auto *cancel = new QPushButton(u"Vazgeç"_s);
        cancel->setObjectName(kReplaceKey + u"cancel"_s);
        styleTextDialogAction(*cancel);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        _apply = new QPushButton(orvelIcon(OrvelIcon::repeat, OrvelTheme::onPrimary()), u"Değişiklikleri uygula"_s);
        _apply->setObjectName(kReplaceKey + u"apply"_s);
        styleFilledDialogAction(*_apply, false);
        connect(_apply, &QPushButton::clicked, this, [this] { _applyReviewedChanges(); });

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(20, 20, 20, 16);
        outer->addLayout(recoveryDialogHeader(this, u"Belgede Bul ve Değiştir"_s, kReplaceKey + u"close"_s));
        outer->addWidget(scroll, 1);
        outer->addLayout(dialogActionRow({cancel, _apply}));

        // Subscribes after all widgets exist, since _refresh writes to them. Each source is kept
        // with its id for the destructor, so the column controllers have to outlive the dialog.
        _listeners.push_back({_config.available.get(), _config.available->addListener([this] { _refresh(); })});
        for (const CreatorOverviewColumn &overview : _config.columns)
            _listeners.push_back({overview.controller, overview.controller->addListener([this] { _refresh(); })});
        // Leaves 24 pixels of the window free where the limits allow: a window of 500 by 400 gives
        // 476 by 376, while a large one gives 640 by 640.
        resize(std::min(640, root->width() - 24), std::clamp(root->height() - 24, 120, 640));
        _refresh();
    }

    // The listeners capture this and must be gone before the dialog is, or the next edit would
    // call into a destroyed object.
    ~CreatorDocumentReplaceDialog() override
    {
        for (const auto &[source, listener] : _listeners)
            source->removeListener(listener);
    }

private:
    // Creates a labelled field whose edits go to _inputChanged. It is used for both texts, so
    // typing in either one updates the stale check.
    EditorFindField *_field(QVBoxLayout *column, const QString &label, const QString &key, const QString &hint)
    {
        column->addWidget(new QLabel(label));
        auto *field = new EditorFindField;
        field->setObjectName(key);
        field->setPlaceholderText(hint);
        connect(field, &QLineEdit::textChanged, this, [this] { _inputChanged(); });
        column->addWidget(field);
        return field;
    }

    ReplaceInputs _inputs() const { return {_query->text(), _replacement->text(), _column, _case->isChecked()}; }
    bool _composing() const { return _query->isComposing() || _replacement->isComposing(); }

    // Gives the first reason why the inputs can't be reviewed, or nothing. The replacement may be
    // empty, which deletes the matches; the query may not.
    std::optional<QString> _inputValidationMessage() const
    {
        // Silent here because the notice at the top already explains it. Callers therefore can't
        // take an empty answer to mean that a review is possible.
        if (!_config.available->available())
            return std::nullopt;
        const QString query = _query->text(), replacement = _replacement->text();
        if (query.isEmpty())
            return u"Aranacak metni girin."_s;
        if (_composing())
            return u"Metin yazımını tamamlayın."_s;
        if (hasLineBreak(query) || hasLineBreak(replacement))
            return u"Arama ve yeni metin tek satır olmalı."_s;
        if (!isEditorSearchTextValid(query) || !isEditorSearchTextValid(replacement))
            return u"Arama ve yeni metin geçerli Unicode içermeli."_s;
        return std::nullopt;
    }
    // Tests availability itself, because the validation message is empty when the document is
    // unavailable.
    bool _inputsCanBeReviewed() const { return _config.available->available() && !_inputValidationMessage(); }

    // Tells why the plan on screen may not be applied, or nothing if it may or there is no plan.
    // _reviewed can be read without a test because it is set and cleared together with _plan.
    std::optional<QString> _staleMessage() const
    {
        if (!_plan)
            return std::nullopt;
        if (!_config.available->available())
            return kReplaceUnavailable;
        if (_composing())
            return u"Arama yazımını tamamlayıp yeniden önizleme yapın."_s;
        // Compared by value, so undoing a change revives the plan: after a review of "ev", typing
        // "evi" makes it outdated and deleting the "i" makes it usable again.
        if (_inputs() != *_reviewed || _plan->query() != _reviewed->query || _plan->replacement() != _reviewed->replacement)
            return u"Arama, değiştirme metni veya kapsam değişti. Yeniden önizleme yapın."_s;
        if (!_plan->isCurrent())
            return u"Belge değişti veya yazım sürüyor. Sonuçları yeniden önizleyin."_s;
        return std::nullopt;
    }

    // Clears the message of the last action but keeps the plan, so its counts stay visible while
    // _staleMessage says they are outdated.
    void _inputChanged()
    {
        _message.reset();
        _refresh();
    }

    void _reviewChanges()
    {
        if (!_inputsCanBeReviewed())
            return;
        const ReplaceInputs inputs = _inputs();
        try {
            _plan = CreatorDocumentReplacePlan::preview(_config.columns, inputs.caseSensitive, inputs.column, inputs.query,
                                                        inputs.replacement);
            // Stored after preview has succeeded, from the same copy of the inputs the plan was
            // built with, so the two can't differ.
            _reviewed = inputs;
            _message.reset();
        } catch (const FormatError &error) {
            // A rejected review also discards the earlier plan; otherwise its counts would stand
            // beside an error about other inputs.
            _plan.reset();
            _reviewed.reset();
            _message = error.message();
        }
        _refresh();
    }

    void _applyReviewedChanges()
    {
        if (!_plan)
            return;
        // Checked again at the press and not left to the button's state. The reason is copied to
        // _message, which keeps it on screen until an input changes or a new review succeeds.
        if (const std::optional<QString> stale = _staleMessage()) {
            _message = stale;
            _refresh();
            return;
        }
        // Applying edits the columns, and their listeners refresh this dialog meanwhile. The local
        // copy gives apply and the count below one plan that doesn't depend on the member.
        const CreatorDocumentReplacePlan plan = *_plan;
        if (_config.apply(plan)) {
            _pop(plan.changedMatches());
            return;
        }
        // A refused plan can't be tried again; the user has to review anew. The message says
        // nothing was changed, so apply must return false just when it left the document
        // untouched.
        _plan.reset();
        _reviewed.reset();
        _message = u"Belge değişti. Hiçbir değişiklik uygulanmadı; yeniden önizleyin."_s;
        _refresh();
    }

    // Redraws from the current state and changes none of it, so listeners may call it at any time,
    // even while a plan is being applied.
    void _refresh()
    {
        const bool available = _config.available->available();
        _unavailable->setVisible(!available);
        _scope->setEnabled(available);
        _case->setEnabled(available);
        _review->setText(_plan ? u"Önizlemeyi yenile"_s : u"Değişiklikleri incele"_s);
        _review->setEnabled(_inputsCanBeReviewed());
        for (QWidget *widget : {static_cast<QWidget *>(_planScope), static_cast<QWidget *>(_resultCount),
                                static_cast<QWidget *>(_previewList), static_cast<QWidget *>(_note)})
            widget->setVisible(_plan.has_value());
        // Depends on changed matches, not on found ones: with 3 found and 0 changed the line
        // appears and applying stays off.
        _nothing->setVisible(_plan && _plan->changedMatches() == 0);
        if (_plan) {
            _planScope->setText(_plan->scopeLabel());
            _resultCount->setText(u"%1 eşleşme · %2 değişecek · %3 sütun"_s.arg(_plan->totalMatches())
                                      .arg(_plan->changedMatches())
                                      .arg(_plan->affectedColumnCount()));
            auto *rows = new QWidget;
            auto *rowColumn = new QVBoxLayout(rows);
            for (const CreatorDocumentReplaceColumnPreview &preview : _plan->columns()) {
                auto *row = new QLabel(preview.label() + u'\n' +
                                       u"%1 eşleşme · %2 değişecek"_s.arg(preview.matchCount).arg(preview.changedCount));
                row->setObjectName(kReplaceKey + u"column-"_s + QString::number(preview.columnIndex));
                rowColumn->addWidget(row);
            }
            rowColumn->addStretch(1);
            // takeWidget hands the old rows to the caller, so they are deleted here. On the first
            // plan it returns null, and deleting null does nothing.
            delete _previewList->takeWidget();
            _previewList->setWidget(rows);
            // Allows 60 pixels per column between 72 and 220: one column gives 72, two give 120,
            // three give 180, and from four on the list stays at 220 and scrolls.
            _previewList->setFixedHeight(std::clamp(int(_plan->columns().size()) * 60, 72, 220));
        }
        const std::optional<QString> stale = _staleMessage();
        // The outcome of the last action comes first, then the reason the plan is outdated, then
        // what is wrong with the inputs. Just one of them is shown.
        const std::optional<QString> shown = _message ? _message : stale ? stale : _inputValidationMessage();
        _messageLine->setVisible(shown.has_value());
        _messageLine->setText(shown.value_or(QString()));
        _apply->setEnabled(_plan && _plan->changedMatches() >= 1 && !stale && available);
    }

    CreatorDocumentReplaceDialogConfig _config;
    DialogPop<int> _pop;
    std::vector<std::pair<ChangeNotifier *, int>> _listeners;
    std::optional<int> _column;
    // _plan and _reviewed are either both set or both empty; code that changes one has to change
    // the other.
    std::optional<CreatorDocumentReplacePlan> _plan;
    std::optional<ReplaceInputs> _reviewed;
    std::optional<QString> _message;
    QLabel *_unavailable;
    QComboBox *_scope;
    EditorFindField *_query;
    EditorFindField *_replacement;
    QCheckBox *_case;
    QPushButton *_review;
    QLabel *_planScope;
    QLabel *_resultCount;
    QLabel *_nothing;
    QScrollArea *_previewList;
    QLabel *_note;
    QLabel *_messageLine;
    QPushButton *_apply;
};

} // namespace

// The builder moves config into the dialog, so it can run once. onResult gets the number of
// changed matches after a successful apply, and an empty optional when the dialog was closed
// without one.
QDialog *showCreatorDocumentReplaceDialog(QWidget *context, CreatorDocumentReplaceDialogConfig config,
                                          std::function<void(std::optional<int> changed)> onResult)
{
    return showOrvelDialog<int>(
        context,
        [config = std::move(config)](QWidget *root, DialogPop<int> pop) mutable -> QDialog * {
            return new CreatorDocumentReplaceDialog(root, std::move(config), std::move(pop));
        },
        std::move(onResult));
}

} // namespace orvel
