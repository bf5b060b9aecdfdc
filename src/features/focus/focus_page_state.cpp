/*
 * Folds the states of several asynchronous values into one decision through four tests, where the
 * first match wins.
 */
#include "features/focus/focus_page_state.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

FocusPageDecision decideFocusPage(const std::vector<FocusValueState> &values)
{
    const auto any = [&](auto test) { return std::any_of(values.begin(), values.end(), test); };
    if (any([](const FocusValueState &v) { return v.hasError && !v.hasValue; }))
        return {FocusPageShows::errorCard, std::nullopt, false};
    if (any([](const FocusValueState &v) { return v.loading && !v.hasValue; }))
        return {FocusPageShows::loadingCard, std::nullopt, false};
    // Past the first two tests, a value that failed or is loading still holds an older value, so
    // the content can be drawn.
    if (any([](const FocusValueState &v) { return v.hasError; }))
        return {FocusPageShows::content, u"Bazı Odak verileri yenilenemedi. Önceki veriler gösteriliyor."_s, true};
    if (any([](const FocusValueState &v) { return v.loading; }))
        return {FocusPageShows::content, u"Odak verileri yenileniyor…"_s, false};
    // An empty list ends here too: content without a banner.
    return {};
}

} // namespace orvel
