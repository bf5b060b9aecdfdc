#pragma once

#include <QWidget>

namespace orvel {

class ProviderContainer;

// The settings page's row "Bu sürümde neler yeni?": its "Görüntüle" button opens the running
// version's highlights in any state and marks them seen once the dialog has closed (nothing
// happens then in an automated run). The row itself does nothing when clicked.
class ReleaseHighlightsSettingsRow : public QWidget {
public:
    explicit ReleaseHighlightsSettingsRow(const ProviderContainer &container, QWidget *parent = nullptr);
};

} // namespace orvel
