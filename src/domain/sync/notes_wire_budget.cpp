#include "domain/sync/notes_wire_budget.h"

#include "core/utils/json_detail.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A Json string keeps an unpaired surrogate in its own three-byte form; well-formed
// UTF-16 text never gives that form.
bool isWellFormedWireText(const std::string &utf8)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if (detail::isSurrogateSequence(bytes, i, utf8.size()))
            return false;
    return true;
}

bool isPlainWireJson(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_float:
        return std::isfinite(value.get<double>());
    case Json::value_t::string:
        return isWellFormedWireText(value.get_ref<const std::string &>());
    case Json::value_t::array:
        for (const Json &item : value)
            if (!isPlainWireJson(item))
                return false;
        return true;
    case Json::value_t::object:
        for (const auto &[key, item] : value.items())
            if (!isWellFormedWireText(key) || !isPlainWireJson(item))
                return false;
        return true;
    case Json::value_t::binary:
    case Json::value_t::discarded:
        return false;
    default:
        return true;
    }
}

} // namespace

FormatError notesWireError()
{
    return FormatError(u"Not verisi geçersiz, desteklenmiyor veya Sync boyut sınırını aşıyor."_s);
}

void validateNotesWireBudget(const Json &payload)
{
    // Plain JSON is what the writer can always write, so the count cannot throw.
    if (!isPlainWireJson(payload) || !jsonUtf8FitsIn(payload, kNotesWireBudgetBytes))
        throw notesWireError();
}

} // namespace orvel
