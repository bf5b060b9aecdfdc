/*
 * Holds the text rules and JSON member helpers shared by the workflow package, item and
 * application models.
 */
#include "domain/models/creator/workflow/creator_workflow_text.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {

bool isCreatorWorkflowText(const QString &text, qsizetype limit)
{
    // Trimming serves only the blank test: " a " counts as 3 units, so it fails a limit of 2.
    return !trimUnicode(text).isEmpty() && text.size() <= limit && !text.contains(u'\n') && !text.contains(u'\r');
}

void requireCreatorWorkflowText(const QString &text, qsizetype limit, const QString &label)
{
    if (!isCreatorWorkflowText(text, limit))
        throw FormatError(label + u" 1–"_s + QString::number(limit) + u" karakter olmalı ve satır sonu içermemeli."_s);
}

bool hasExactJsonKeys(const Json &json, std::initializer_list<const char *> keys)
{
    // Equal sizes plus each listed key present rule out extra keys, provided the list has no
    // repeats.
    if (!json.is_object() || json.size() != keys.size())
        return false;
    for (const char *key : keys)
        if (!json.contains(key))
            return false;
    return true;
}

QString jsonMemberText(const Json &json, const char *key) { return jsonText(json.at(key).get<std::string>()); }

} // namespace orvel
