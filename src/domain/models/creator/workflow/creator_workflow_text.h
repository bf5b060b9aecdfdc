#pragma once

#include "core/utils/json.h"

#include <QString>
#include <initializer_list>

namespace orvel {

// Whether a workflow text is not blank after trimming, at most `limit` UTF-16 units as
// given (untrimmed) and free of line feeds and carriage returns.
bool isCreatorWorkflowText(const QString &text, qsizetype limit);
// The same check; FormatError "<label> 1–<limit> karakter olmalı ve satır sonu içermemeli."
void requireCreatorWorkflowText(const QString &text, qsizetype limit, const QString &label);
// Whether `json` is an object with exactly these keys.
bool hasExactJsonKeys(const Json &json, std::initializer_list<const char *> keys);
// The member's text; the caller has checked that it is a string.
QString jsonMemberText(const Json &json, const char *key);

} // namespace orvel
