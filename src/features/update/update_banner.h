#pragma once

#include "update/update_controller.h"

#include <QString>
#include <QWidget>
#include <memory>

namespace orvel {

class ProviderContainer;

// The banner's title for a state; empty where the banner is hidden (idle, checking, up to date,
// failed).
QString updateBannerTitle(const UpdateState &state);

// The strip above the workspace while an update is on offer or being installed: the version,
// the first release notes, "Sonra" and "Güncelle" (icon buttons below 520 px, under the title
// below 360 px), the progress while it downloads and verifies.
class UpdateBanner : public QWidget {
public:
    explicit UpdateBanner(const ProviderContainer &container, QWidget *parent = nullptr);
    ~UpdateBanner() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
