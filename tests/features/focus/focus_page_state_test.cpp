/*
 * Folds the load states of several values into one page decision and compares it whole: card or
 * content, an optional banner text, and a last flag that is true here only beside the
 * failed-refresh banner.
 */
#include "features/focus/focus_page_state.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace focus_page_state_test {

TEST(FocusPageState, CardsAndBannersAsOneTable)
{
    const FocusValueState ready{.hasValue = true};
    // Without hasValue an error or a load is a first one and calls for a card; with it, the same
    // flag means a refresh.
    const FocusValueState failedFirst{.hasError = true};
    const FocusValueState firstLoad{.loading = true};
    const FocusValueState staleFailed{.hasValue = true, .hasError = true};
    const FocusValueState refreshing{.hasValue = true, .loading = true};
    const QString failedBanner = u"Bazı Odak verileri yenilenemedi. Önceki veriler gösteriliyor."_s;
    const QString refreshBanner = u"Odak verileri yenileniyor…"_s;
    // The mixed rows fix the precedence: a first failure beats a first load, either beats a
    // banner, and a failed refresh beats a running one.
    const struct {
        const char *name;
        std::vector<FocusValueState> values;
        FocusPageDecision decision;
    } cases[] = {
        {"all ready", {ready, ready}, {FocusPageShows::content, std::nullopt, false}},
        {"a first load fails", {ready, failedFirst, firstLoad}, {FocusPageShows::errorCard, std::nullopt, false}},
        {"a first load runs", {ready, firstLoad, staleFailed}, {FocusPageShows::loadingCard, std::nullopt, false}},
        {"a refresh failed", {refreshing, staleFailed}, {FocusPageShows::content, failedBanner, true}},
        {"a refresh runs", {ready, refreshing}, {FocusPageShows::content, refreshBanner, false}},
        {"nothing to show", {}, {FocusPageShows::content, std::nullopt, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decideFocusPage(c.values), c.decision) << c.name;
}

} // namespace focus_page_state_test
} // namespace orvel
