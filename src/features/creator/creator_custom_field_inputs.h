#pragma once

#include "domain/models/creator/custom_fields/creator_custom_field_snapshot.h"

#include <QWidget>
#include <functional>
#include <map>
#include <set>

class QLabel;

namespace orvel {

// Whether a form shows any custom field of the snapshot: one that is not archived, or an
// archived one that holds a value.
bool hasVisibleCreatorCustomFields(const CreatorCustomFieldSnapshot &snapshot);

// The inputs of one record's custom fields, one per shown field by its type (text, number,
// date, single select), stacked 12 px apart. What the user types is checked with the rules
// the store keeps; after every valid change `changed` hears the stored form of every field the
// user changed, in the order of their first change, a field whose last input is invalid left
// out. Each input is named "creator-custom-field-", the record's identity, "-" and the field's
// sync id; its error line the same name followed by "-error".
class CreatorCustomFieldInputs : public QWidget {
public:
    using Changed = std::function<void(const CreatorCustomFieldValueList &values)>;

    CreatorCustomFieldInputs(const CreatorCustomFieldSnapshot &snapshot, Changed changed, QWidget *parent = nullptr);

    // Another record (or a new one just stored) starts over; a fresh snapshot of the same
    // record keeps what the user typed.
    void setSnapshot(const CreatorCustomFieldSnapshot &snapshot);
    void setInputsEnabled(bool enabled);

    // The scope's name, U+0000 and the record's sync id; "local:" and the id without a sync
    // id; "new" for a record not stored yet.
    static QString identityFor(const CreatorCustomFieldSnapshot &snapshot);
    static QString fieldKey(const QString &identity, const QString &fieldSyncId);

private:

    void _reset(const CreatorCustomFieldSnapshot &snapshot);
    QWidget *_buildField(const CreatorCustomFieldDefinition &definition, const std::optional<QString> &loaded);
    void _rawChanged(const CreatorCustomFieldDefinition &definition, const std::optional<QString> &raw);
    void _emitDirtyValues();

    Changed _changed;
    QString _identity;
    std::vector<CreatorCustomFieldDefinition> _definitions;
    std::map<QString, std::optional<QString>> _valid;
    std::vector<QString> _changedOrder;
    std::set<QString> _invalid;
    std::map<QString, QLabel *> _errors;
    std::vector<QWidget *> _inputs;
    bool _enabled = true;
};

} // namespace orvel
