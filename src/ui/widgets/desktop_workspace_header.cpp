/*
 * Stacks the two given rows in a column, which makes them children of the header, and names them
 * from the header's id.
 */
#include "ui/widgets/desktop_workspace_header.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kHeaderRowGap = 12;
constexpr int kHeaderBottomGap = 14;

} // namespace

DesktopWorkspaceHeader::DesktopWorkspaceHeader(const QString &headerId, QWidget *primary, QWidget *secondary,
                                               QWidget *parent)
    : QWidget(parent)
{
    // Replaces any object name the row came with, so style rules or lookups by its earlier name no
    // longer match.
    primary->setObjectName(headerId + u"-workspace-header-primary"_s);
    secondary->setObjectName(headerId + u"-workspace-header-secondary"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kHeaderBottomGap);
    column->setSpacing(kHeaderRowGap);
    column->addWidget(primary);
    column->addWidget(secondary);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

} // namespace orvel
