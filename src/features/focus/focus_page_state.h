#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// Where one of the focus page's asynchronous values stands.
struct FocusValueState {
    bool hasValue = false;
    bool hasError = false;
    bool loading = false;
};

// What the focus page shows for its values as a whole: one full-page card while some value
// cannot be shown at all, else the content, under a banner while stale values show.
enum class FocusPageShows { errorCard, loadingCard, content };

struct FocusPageDecision {
    FocusPageShows shows = FocusPageShows::content;
    std::optional<QString> banner;  // the text above the content
    bool bannerRetries = false;     // the banner has the "Yenile" button
    bool operator==(const FocusPageDecision &) const = default;
};

// An error without a value wins, then a first load; among the banners the failed refresh
// wins over a running one.
FocusPageDecision decideFocusPage(const std::vector<FocusValueState> &values);

} // namespace orvel
