/*
 * Builds an input for each shown custom field and turns what the user enters into storable values.
 * _reset() creates the rows from a snapshot; a user's change then goes to _rawChanged(), which
 * normalizes and validates it, notes the field as valid or invalid and, on success, lets
 * _emitDirtyValues() report the collected changes. This state is keyed by the field's sync id and
 * lasts until a snapshot with another record identity arrives. Nothing is stored here: the owner
 * receives the values through its callback.
 */
#include "features/creator/creator_custom_field_inputs.h"

#include "core/utils/enum_table.h"
#include "domain/models/creator/custom_fields/creator_custom_field_edits.h"
#include "domain/models/creator/custom_fields/creator_custom_field_rules.h"
#include "ui/widgets/dialog_error_line.h"
#include "features/shared/document/text_styles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The stored form of an input, or nothing when it cannot be stored.
std::optional<std::optional<QString>> normalizedInput(const CreatorCustomFieldDefinition &definition, const QString &raw)
{
    // Both calls report a bad input by throwing, which becomes an empty outer optional. An empty
    // inner optional is different: it is a valid result that means the field has no value.
    try {
        std::optional<QString> value = normalizeCreatorCustomFieldInput(definition, raw);
        validateCreatorCustomFieldValue(definition, value);
        return value;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Flattens the two levels for a loaded value: both a missing value and one that fails the rules
// come out as empty.
std::optional<QString> normalizedOrNull(const CreatorCustomFieldDefinition &definition, const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const auto normalized = normalizedInput(definition, *value);
    return normalized ? *normalized : std::nullopt;
}

QString invalidMessage(CreatorCustomFieldType type)
{
    switch (type) {
    case CreatorCustomFieldType::text:
        return u"Metin 4000 karakteri aşamaz."_s;
    case CreatorCustomFieldType::number:
        return u"Geçerli bir sayı girin."_s;
    case CreatorCustomFieldType::date:
        return u"Tarih YYYY-AA-GG biçiminde olmalı."_s;
    case CreatorCustomFieldType::singleSelect:
        return u"Geçerli bir seçenek seçin."_s;
    }
    return {};
}

// The lookup has two levels: a null pointer means the snapshot has no entry for the field, while
// an entry may still hold an empty value. An archived field needs a real value to be shown.
bool isShownField(const CreatorCustomFieldDefinition &definition, const CreatorCustomFieldSnapshot &snapshot)
{
    if (!definition.isArchived())
        return true;
    const std::optional<QString> *value = findCreatorCustomFieldValue(snapshot.values(), definition.syncId());
    return value && value->has_value();
}

} // namespace

// Uses the same test as _reset(), so the answer matches whether any rows would be built.
bool hasVisibleCreatorCustomFields(const CreatorCustomFieldSnapshot &snapshot)
{
    return std::ranges::any_of(snapshot.definitions(), [&](const CreatorCustomFieldDefinition &definition) {
        return isShownField(definition, snapshot);
    });
}

// The sync id wins over the local id. A record with local id 12 and no sync id ends in "local:12";
// once it has a sync id its identity differs, and setSnapshot() starts over.
QString CreatorCustomFieldInputs::identityFor(const CreatorCustomFieldSnapshot &snapshot)
{
    const QString scope = toCode(snapshot.scope());
    if (snapshot.recordSyncId())
        return scope + QChar(u'\0') + *snapshot.recordSyncId();
    if (snapshot.recordId())
        return scope + QChar(u'\0') + u"local:"_s + QString::number(*snapshot.recordId());
    return scope + QChar(u'\0') + u"new"_s;
}

QString CreatorCustomFieldInputs::fieldKey(const QString &identity, const QString &fieldSyncId)
{
    return u"creator-custom-field-"_s + identity + u'-' + fieldSyncId;
}

CreatorCustomFieldInputs::CreatorCustomFieldInputs(const CreatorCustomFieldSnapshot &snapshot, Changed changed,
                                                   QWidget *parent)
    : QWidget(parent), _changed(std::move(changed))
{
    setObjectName(u"creator-custom-field-inputs"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The layout must be installed before this call, because _reset() fetches it through layout()
    // and casts it without a check.
    _reset(snapshot);
}

// For the same identity the whole snapshot is ignored, including changed definitions or stored
// values, because a rebuild would discard the user's input.
void CreatorCustomFieldInputs::setSnapshot(const CreatorCustomFieldSnapshot &snapshot)
{
    if (identityFor(snapshot) != _identity)
        _reset(snapshot);
}

void CreatorCustomFieldInputs::setInputsEnabled(bool enabled)
{
    // Remembered so that rows built by a later _reset() start in the same state.
    _enabled = enabled;
    for (QWidget *input : _inputs)
        input->setEnabled(enabled);
}

// Drops the rows and all editing state, then builds them again from the snapshot. The callback is
// not called, so the owner hears nothing until the user changes a field.
void CreatorCustomFieldInputs::_reset(const CreatorCustomFieldSnapshot &snapshot)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // takeAt() only detaches the item, so the row's widget and the layout item must both be
    // deleted. The pointers kept in _inputs and _errors are dead after this and are cleared next.
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _inputs.clear();
    _errors.clear();
    _valid.clear();
    _changedOrder.clear();
    _invalid.clear();
    _definitions = snapshot.definitions();
    // Set before the rows are built, since _buildField() puts the identity into the object names.
    _identity = identityFor(snapshot);
    for (const CreatorCustomFieldDefinition &definition : _definitions) {
        const std::optional<QString> *stored = findCreatorCustomFieldValue(snapshot.values(), definition.syncId());
        const std::optional<QString> loaded = stored ? *stored : std::nullopt;
        // A loaded value that fails the rules is recorded as empty here, while its input still
        // shows the loaded text.
        _valid[definition.syncId()] = normalizedOrNull(definition, loaded);
        if (isShownField(definition, snapshot))
            column->addWidget(_buildField(definition, loaded));
    }
}

// Builds the label, input and error line of one field. Signals are connected after the loaded
// value is in place, so filling an input does not count as a change. The returned box has no
// parent until the caller adds it to the column.
QWidget *CreatorCustomFieldInputs::_buildField(const CreatorCustomFieldDefinition &definition,
                                               const std::optional<QString> &loaded)
{
    const QString key = fieldKey(_identity, definition.syncId());
    const bool archived = definition.isArchived();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(archived ? definition.name() + u" (Arşivlenmiş alan)"_s : definition.name());
    label->setFont(smallBodyFont(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(label);
    QWidget *input = nullptr;
    // The handlers capture this by value, so they do not depend on _definitions, which _reset()
    // replaces.
    const CreatorCustomFieldDefinition field = definition;
    switch (definition.fieldType()) {
    case CreatorCustomFieldType::text: {
        auto *edit = new QPlainTextEdit(loaded.value_or(QString()));
        // Tab moves to the next input instead of inserting a tab character.
        edit->setTabChangesFocus(true);
        edit->setReadOnly(archived);
        const int line = QFontMetrics(edit->font()).lineSpacing();
        // The height ranges from one to four lines plus 18 px: a line spacing of 16 gives 34 to
        // 82.
        edit->setMinimumHeight(line + 18);
        edit->setMaximumHeight(line * 4 + 18);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, field, edit] { _rawChanged(field, edit->toPlainText()); });
        input = edit;
        break;
    }
    case CreatorCustomFieldType::number:
    case CreatorCustomFieldType::date: {
        auto *edit = new QLineEdit(loaded.value_or(QString()));
        edit->setReadOnly(archived);
        edit->setMinimumHeight(40);
        if (definition.fieldType() == CreatorCustomFieldType::date) {
            edit->setPlaceholderText(u"YYYY-AA-GG"_s);
            edit->setInputMethodHints(Qt::ImhDate);
        } else {
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        // textEdited fires for the user's edits only, not when the text is set from code.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { _rawChanged(field, text); });
        input = edit;
        break;
    }
    case CreatorCustomFieldType::singleSelect: {
        auto *combo = new QComboBox;
        auto *items = new QStandardItemModel(combo);
        const auto add = [&](const QString &text, const std::optional<QString> &value, bool enabled) {
            auto *item = new QStandardItem(text);
            item->setData(value ? QVariant(*value) : QVariant(), Qt::UserRole);
            item->setEnabled(enabled);
            items->appendRow(item);
        };
        // Row 0 carries a null value, which the handler below passes on as no value.
        add(u"Temizle"_s, std::nullopt, !archived);
        int current = 0;
        bool found = false;
        for (const CreatorCustomFieldOption &option : definition.options()) {
            const bool selected = loaded && option.id() == *loaded;
            // Archived options are left out unless one is the loaded value; an archived field
            // keeps only its loaded option. With options A, B (archived) and C and C loaded, the
            // rows are "Temizle", A, C and the current index is 2. With B loaded, B stays as a
            // disabled row at index 2.
            if ((archived || option.isArchived()) && !selected)
                continue;
            if (selected) {
                current = items->rowCount();
                found = true;
            }
            add(option.isArchived() ? option.label() + u" (Arşivlenmiş)"_s : option.label(), option.id(),
                !archived && !option.isArchived());
        }
        // The loaded id matches no option, so a disabled row stands in for it; otherwise the box
        // would show "Temizle" although a value is stored.
        if (loaded && !found) {
            current = items->rowCount();
            add(u"Arşivlenmiş seçenek"_s, loaded, false);
        }
        combo->setModel(items);
        combo->setCurrentIndex(loaded ? current : 0);
        combo->setMinimumHeight(40);
        combo->setEnabled(!archived);
        // activated fires only when the user picks a row, so setCurrentIndex() above reports
        // nothing.
        connect(combo, &QComboBox::activated, this, [this, field, combo](int index) {
            const QVariant value = combo->itemData(index, Qt::UserRole);
            _rawChanged(field, value.isNull() ? std::nullopt : std::optional(value.toString()));
        });
        input = combo;
        break;
    }
    }
    input->setObjectName(key);
    column->addWidget(input);
    // Archived inputs stay out of this list so that setInputsEnabled(true) cannot enable an
    // archived combo box.
    if (!archived)
        _inputs.push_back(input);
    // Archived text, number and date inputs are read-only rather than disabled, so their text can
    // still be selected. A combo box has no read-only mode and is disabled instead.
    input->setEnabled(_enabled && (definition.fieldType() != CreatorCustomFieldType::singleSelect || !archived));
    auto *error = new QLabel;
    prepareDialogErrorLine(*error, key + u"-error"_s, palette());
    column->addWidget(error);
    _errors[definition.syncId()] = error;
    return box;
}

void CreatorCustomFieldInputs::_rawChanged(const CreatorCustomFieldDefinition &definition, const std::optional<QString> &raw)
{
    const QString &id = definition.syncId();
    // A field keeps the place of its first change, even if it later becomes invalid and valid
    // again.
    if (std::ranges::find(_changedOrder, id) == _changedOrder.end())
        _changedOrder.push_back(id);
    // Clearing a selection arrives as no value and is handled like an empty text.
    const auto normalized = normalizedInput(definition, raw.value_or(QString()));
    QLabel *error = _errors[id];
    if (!normalized) {
        _invalid.insert(id);
        error->setText(invalidMessage(definition.fieldType()));
        error->show();
        // An invalid input reports nothing, so the owner keeps the list it last received until the
        // next valid change in any field.
        return;
    }
    _invalid.erase(id);
    error->hide();
    _valid[id] = *normalized;
    _emitDirtyValues();
}

// Sends the full list of changes each time, not just the latest one. If A and then B were changed
// and A is now invalid, an edit of B reports B alone; once A is valid again the list is A, B.
void CreatorCustomFieldInputs::_emitDirtyValues()
{
    CreatorCustomFieldValueList values;
    for (const QString &id : _changedOrder)
        if (!_invalid.contains(id))
            values.emplace_back(id, _valid[id]);
    _changed(values);
}

} // namespace orvel
