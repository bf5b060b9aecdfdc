/*
 * Searches, lists headings and counts words over live editor columns, and returns the hit or
 * heading the user picks. Input handlers, column controllers and the availability object all lead
 * to _refresh, which redraws the whole dialog from the current state. _refresh takes its results
 * from _data, which recomputes them when a column revision, the query, the scope or the case
 * option differs from the cached inputs. A pick goes through _choose, which checks the target
 * against its controller once more before closing. The controllers are shared with the editor and
 * must outlive the dialog, because its destructor unsubscribes from them.
 */
#include "features/shared/document/dialogs/creator_document_overview_dialog.h"

#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/recovery/recovery_entry_list.h"
#include "features/shared/document/text_styles.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Prefix of the object names in this dialog, so the query field becomes
// "creator-document-overview-query".
const QString kOverviewKey = u"creator-document-overview-"_s;
// The order matters: the mode buttons get the ids 0, 1 and 2 in this order, and the click handler
// casts the id straight to this enum.
enum class OverviewMode { search, headings, counts };

// The inputs a cached model was built from.
struct OverviewInputs {
    // One revision per column of the dialog, in column order. Columns outside the chosen scope are
    // included too, so an edit there also leads to a rebuild.
    QList<int> revisions;
    QString query;
    // The column's own index, not its row in the scope box; empty means all columns.
    std::optional<int> column;
    bool caseSensitive = false;

    bool operator==(const OverviewInputs &other) const = default;
};

class CreatorDocumentOverviewDialog : public QDialog {
public:
    CreatorDocumentOverviewDialog(QWidget *root, QList<CreatorOverviewColumn> columns,
                                  std::shared_ptr<CreatorRecoveryAvailability> available,
                                  DialogPop<CreatorOverviewTarget> pop)
        : QDialog(root), _columns(std::move(columns)), _available(std::move(available)), _pop(std::move(pop))
    {
        // The order of construction matters: _content creates the widgets that _refresh writes to,
        // so it has to run before the first _refresh and before a listener can call it.
        setObjectName(kOverviewKey + u"dialog"_s);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(20, 20, 20, 20);
        outer->addLayout(recoveryDialogHeader(this, u"Belgede bul"_s, kOverviewKey + u"close"_s));
        outer->addWidget(recoveryDialogDivider());
        _unavailable = new QLabel(u"Belgenin sütun düzeni değişti. Güncel sütunları görmek için bu pencereyi kapatıp "
                                  u"Belgede bul’u yeniden açın."_s);
        _unavailable->setObjectName(kOverviewKey + u"unavailable"_s);
        _unavailable->setWordWrap(true);
        outer->addWidget(_unavailable);
        _body = recoveryScrollArea(_content());
        outer->addWidget(_body, 1);

        // Each subscription is kept with its source, because removeListener needs both the
        // notifier and the id it gave out.
        _listeners.push_back({_available.get(), _available->addListener([this] { _refresh(); })});
        for (const CreatorOverviewColumn &column : _columns)
            _listeners.push_back({column.controller, column.controller->addListener([this] { _refresh(); })});
        // The height follows the window less 48 pixels, kept between 120 and 640: a window 600
        // high gives 552, one 900 high gives 640 and one 100 high gives 120.
        resize(640, std::clamp(root->height() - 48, 120, 640));
        _refresh();
        // What is typed first is the query, not a press of the first button.
        _query->setFocus();
    }

    // The listeners capture this, so one left behind would call into a destroyed dialog at the
    // next edit. _available is still alive here, as members are destroyed after this body has run.
    ~CreatorDocumentOverviewDialog() override
    {
        for (const auto &[source, listener] : _listeners)
            source->removeListener(listener);
    }

private:
    // Builds the widgets of all three modes at once. Switching modes later just shows and hides
    // them, so the query, scope and case option survive a switch.
    QWidget *_content()
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(10);
        auto *modes = new QWidget;
        modes->setObjectName(kOverviewKey + u"mode"_s);
        auto *modeRow = new QHBoxLayout(modes);
        modeRow->setContentsMargins(0, 0, 0, 0);
        modeRow->setSpacing(0);
        auto *group = new QButtonGroup(this);
        const QString chip = u"QPushButton:checked { background: %1; }"_s.arg(
            mixColors(palette().color(QPalette::Base), OrvelTheme::primary(), 0.25).name());
        int id = 0;
        for (const QString &label : {u"Ara"_s, u"Başlıklar"_s, u"Sayım"_s}) {
            auto *segment = new QPushButton(label);
            segment->setCheckable(true);
            segment->setChecked(id == 0);
            segment->setStyleSheet(chip);
            group->addButton(segment, id++);
            modeRow->addWidget(segment, 1);
        }
        // Scrolls back to the top, since the new mode may be much shorter than the one left. An
        // error about an earlier pick no longer applies and is dropped.
        connect(group, &QButtonGroup::idClicked, this, [this](int mode) {
            _body->ensureVisible(0, 0);
            _mode = OverviewMode(mode);
            _error.reset();
            _refresh();
        });
        column->addWidget(modes);

        column->addWidget(new QLabel(u"Kapsam"_s));
        _scope = new QComboBox;
        _scope->setObjectName(kOverviewKey + u"scope"_s);
        _scope->addItem(creatorOverviewScopeLabel(std::nullopt, int(_columns.size())));
        for (const CreatorOverviewColumn &overview : _columns)
            _scope->addItem(creatorOverviewScopeLabel(overview.index, 0));
        connect(_scope, &QComboBox::activated, this, [this](int entry) {
            // Row 0 is the whole document, so row n stands for _columns[n - 1]: picking row 2
            // stores the index of _columns[1].
            _column = entry == 0 ? std::nullopt : std::optional(_columns[entry - 1].index);
            _error.reset();
            _refresh();
        });
        column->addWidget(_scope);

        _searchBox = new QWidget;
        auto *search = new QVBoxLayout(_searchBox);
        search->setContentsMargins(0, 0, 0, 0);
        search->addWidget(new QLabel(u"Aranacak metin"_s));
        _query = new QLineEdit;
        _query->setObjectName(kOverviewKey + u"query"_s);
        _query->addAction(orvelIcon(OrvelIcon::search, palette().color(QPalette::PlaceholderText)),
                          QLineEdit::LeadingPosition);
        _query->setClearButtonEnabled(true);
        connect(_query, &QLineEdit::textChanged, this, [this] {
            _error.reset();
            _refresh();
        });
        // Enter picks the first match, as if its row had been pressed. The second _data call
        // returns the cached model, so the search does not run twice.
        connect(_query, &QLineEdit::returnPressed, this, [this] {
            if (_available->available() && !_data().matches.isEmpty())
                _choose(_data().matches.front());
        });
        search->addWidget(_query);
        _queryError = new QLabel(u"Tek satırlık geçerli bir metin girin."_s);
        _queryError->setObjectName(kOverviewKey + u"query-error"_s);
        search->addWidget(_queryError);
        _case = new QCheckBox(u"Büyük/küçük harfe duyarlı"_s);
        _case->setObjectName(kOverviewKey + u"case"_s);
        connect(_case, &QCheckBox::toggled, this, [this] {
            _error.reset();
            _refresh();
        });
        search->addWidget(_case);
        _resultCount = new QLabel;
        _resultCount->setObjectName(kOverviewKey + u"result-count"_s);
        search->addWidget(_resultCount);
        search->addWidget(recoveryDialogNote({}, u"Sonuca basınca ilgili sütun açılır ve metin seçilir."_s));
        column->addWidget(_searchBox);

        _headingCount = new QLabel;
        _headingCount->setObjectName(kOverviewKey + u"heading-count"_s);
        _headingCount->setWordWrap(true);
        column->addWidget(_headingCount);
        _counts = new QLabel;
        _counts->setObjectName(kOverviewKey + u"counts"_s);
        _counts->setWordWrap(true);
        _counts->setTextFormat(Qt::PlainText);
        column->addWidget(_counts);

        _errorLine = new QLabel;
        _errorLine->setObjectName(kOverviewKey + u"error"_s);
        _errorLine->setWordWrap(true);
        showAsRecoveryError(*_errorLine);
        showAsRecoveryError(*_queryError);
        column->addWidget(_errorLine);

        // A row's number is its position in the list of the current mode, so this choice between
        // matches and headings has to agree with the one in _refresh. The size test drops a press
        // on a row that the recomputed list no longer has.
        _results = new RecoveryEntryList(kOverviewKey + u"results"_s, [this](int entry) {
            const QList<CreatorOverviewTarget> &targets = _mode == OverviewMode::search ? _data().matches : _data().headings;
            if (entry < targets.size())
                _choose(targets[entry]);
        });
        _results->setMinimumHeight(240);
        column->addWidget(_results, 1);
        return content;
    }

    // Returns the model for the current inputs, rebuilding it when they differ from those of the
    // cached one. A notification that changed none of them costs a comparison. The reference
    // points into _cache and ends with the next rebuild or reset, so don't keep it across calls
    // that can refresh.
    const CreatorOverviewData &_data()
    {
        OverviewInputs inputs{{}, _query->text(), _column, _case->isChecked()};
        for (const CreatorOverviewColumn &column : _columns)
            inputs.revisions.push_back(column.controller->revision());
        if (!_cache || _cacheInputs != inputs) {
            _cache = CreatorOverviewData::fromColumns(_columns, inputs.caseSensitive, inputs.column, inputs.query);
            _cacheInputs = inputs;
        }
        return *_cache;
    }

    // Closes the dialog with the target if it still matches its controller, and otherwise asks for
    // a new pick.
    void _choose(const CreatorOverviewTarget &target)
    {
        if (!_available->available())
            return;
        if (target.isCurrent(*target.controller)) {
            if (QWidget *focused = focusWidget())
                focused->clearFocus();
            _pop(target);
            return;
        }
        // Dropping the cache forces a new search even when the inputs compare equal to the cached
        // ones. The target may be an element of that cache, so it must not be read after this
        // line.
        _cache.reset();
        _error = u"Metin değişti veya yazım sürüyor. Sonucu yeniden seçin."_s;
        _refresh();
    }

    // Makes one row per target, numbered by position so that a press finds its target again.
    QList<RecoveryListRow> _rows(const QList<CreatorOverviewTarget> &targets) const
    {
        QList<RecoveryListRow> rows;
        for (int i = 0; i < targets.size(); ++i) {
            const CreatorOverviewTarget &target = targets[i];
            QString first;
            if (target.isHeading) {
                const QString title = target.text.trimmed();
                // Indents by three spaces per level below the first: level 1 gets none, level 3
                // gets six. A heading of nothing but whitespace gets a placeholder, so its row can
                // still be read and pressed.
                first = QString((target.headingLevel - 1) * 3, u' ') + (title.isEmpty() ? u"Adsız başlık"_s : title) +
                        u'\n' + target.label() + u" · Başlık "_s + QString::number(target.headingLevel);
            } else {
                const CreatorOverviewPreview preview = creatorOverviewMatchPreview(target.text, target.start, target.end);
                first = preview.before + u'«' + preview.hit + u'»' + preview.after + u'\n' + target.label();
            }
            rows.push_back({first, i, kOverviewKey + u"result-"_s + QString::number(i)});
        }
        return rows;
    }

    // Can run at any time and as often as needed, since it derives everything from the current
    // state. It leaves _error alone; that line stays through edits until the mode, scope, query or
    // case option changes.
    void _refresh()
    {
        const bool available = _available->available();
        _unavailable->setVisible(!available);
        _body->setVisible(available);
        // Stops before the columns are read, as their layout is no longer the one the dialog was
        // opened with. If availability returns, its listener calls this again and the body comes
        // back.
        if (!available)
            return;
        const CreatorOverviewData &data = _data();
        const QString scope = creatorOverviewScopeLabel(_column, int(_columns.size()));
        const QString query = _query->text();
        // An empty query is not an error: it gets the prompt to type something in place of a
        // result count.
        const bool malformed = !query.isEmpty() && (!isEditorSearchSingleLine(query) || !isEditorSearchTextValid(query));
        _searchBox->setVisible(_mode == OverviewMode::search);
        _queryError->setVisible(malformed);
        _resultCount->setText(query.isEmpty() ? u"Aranacak metni yazın."_s
                                              : QString::number(data.matches.size()) + u" sonuç · "_s + scope);
        _headingCount->setVisible(_mode == OverviewMode::headings);
        _headingCount->setText(QString::number(data.headings.size()) + u" başlık · "_s + scope +
                               (data.headings.isEmpty() ? u"\nBu kapsamda başlık yok. Bir satıra Başlık 1, 2 veya 3 "
                                                          u"biçimi verin."_s
                                                        : QString()));
        _counts->setVisible(_mode == OverviewMode::counts);
        // The counting text is put together in this mode alone, so edits made during a search
        // don't pay for the word count of each column.
        if (_mode == OverviewMode::counts) {
            QStringList lines{scope, QString::number(data.metrics.words) + u" kelime"_s,
                              QString::number(data.metrics.characters) + u" karakter (boşluklar dahil)"_s,
                              QString::number(data.metrics.charactersWithoutWhitespace) + u" karakter (boşluksuz)"_s};
            // With a single column the breakdown would repeat the total, so it is left out.
            // Indexes start at 0 and are shown from 1.
            if (data.columns.size() > 1) {
                lines << QString();
                for (const CreatorOverviewColumn &column : data.columns)
                    lines << QString::number(column.index + 1) + u". sütun: "_s +
                                 QString::number(editorDocumentMetrics(*column.controller).words) + u" kelime"_s;
            }
            lines << QString()
                  << u"Henüz kaydedilmemiş ve daraltılmış metinler dahildir. Toplam, sütunların ayrı ayrı sayımının "
                     u"toplamıdır; sütun ayraçları karakter olarak eklenmez. Seçili metnin sayımı kendi sütunundadır."_s;
            _counts->setText(lines.join(u'\n'));
        }
        _errorLine->setVisible(_error.has_value());
        _errorLine->setText(_error.value_or(QString()));
        _results->setVisible(_mode != OverviewMode::counts);
        if (_mode != OverviewMode::counts) {
            const QList<CreatorOverviewTarget> &targets = _mode == OverviewMode::search ? data.matches : data.headings;
            _results->setRows(_rows(targets));
            // An entry whose column is composing cannot be chosen until the composition ends.
            for (int i = 0; i < targets.size(); ++i)
                if (targets[i].controller->compositionIsActive())
                    _results->setRowEnabled(i, false);
        }
    }

    QList<CreatorOverviewColumn> _columns;
    std::shared_ptr<CreatorRecoveryAvailability> _available;
    DialogPop<CreatorOverviewTarget> _pop;
    std::vector<std::pair<ChangeNotifier *, int>> _listeners;
    OverviewMode _mode = OverviewMode::search;
    std::optional<int> _column;
    std::optional<QString> _error;
    // Empty until the first _data call and after a failed pick. _cacheInputs has meaning just
    // while this holds a model.
    std::optional<CreatorOverviewData> _cache;
    OverviewInputs _cacheInputs;
    QLabel *_unavailable;
    QScrollArea *_body;
    QComboBox *_scope = nullptr;
    QWidget *_searchBox = nullptr;
    QLineEdit *_query = nullptr;
    QLabel *_queryError = nullptr;
    QCheckBox *_case = nullptr;
    QLabel *_resultCount = nullptr;
    QLabel *_headingCount = nullptr;
    QLabel *_counts = nullptr;
    QLabel *_errorLine = nullptr;
    RecoveryEntryList *_results = nullptr;
};

} // namespace

// The builder moves columns and available into the dialog, so it can run once. onResult is passed
// on unchanged and gets an empty optional when no target was picked.
QDialog *showCreatorDocumentOverviewDialog(QWidget *context, QList<CreatorOverviewColumn> columns,
                                           std::shared_ptr<CreatorRecoveryAvailability> available,
                                           std::function<void(std::optional<CreatorOverviewTarget>)> onResult)
{
    return showOrvelDialog<CreatorOverviewTarget>(
        context,
        [columns = std::move(columns), available = std::move(available)](
            QWidget *root, DialogPop<CreatorOverviewTarget> pop) mutable -> QDialog * {
            return new CreatorDocumentOverviewDialog(root, std::move(columns), std::move(available), std::move(pop));
        },
        std::move(onResult));
}

} // namespace orvel
