#pragma once

#include "core/utils/json.h"
#include "domain/models/creator/templates/creator_template.h"

#include <QList>

namespace orvel {

// The template library document: {"version": 1, "templates": [template JSON, ...]}.
namespace CreatorTemplateCodec {

Json encode(const QList<CreatorTemplate> &templates);
// The templates in stored order; null gives none. FormatError for a malformed library or a
// repeated id: the whole list or nothing.
QList<CreatorTemplate> decode(const Json &library);

} // namespace CreatorTemplateCodec

} // namespace orvel
