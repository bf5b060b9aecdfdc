#pragma once

#include "update/update_controller.h"

#include <QString>
#include <QWidget>
#include <memory>

namespace orvel {

class ProviderContainer;

// The settings row's sentence for the updater's state; `version` is the running one ("v0.4.0+26").
QString updateStatusSentence(const UpdateState &state, const QString &version);

// "Güncellemeler": the updater's state in one sentence and one button: a check, or "Güncelle"
// while a release is available and this build can install it; disabled with a spinning ring
// while the updater works.
class UpdateSettingsRow : public QWidget {
public:
    explicit UpdateSettingsRow(const ProviderContainer &container, QWidget *parent = nullptr);
    ~UpdateSettingsRow() override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
