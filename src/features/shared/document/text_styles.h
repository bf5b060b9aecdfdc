#pragma once

#include <QFont>

class QLabel;
class QString;

namespace orvel {

// The few sizes of the type scale the shared dashboard pieces write with, on the family and
// the other settings of `base` (the widget's own font).
QFont smallBodyFont(const QFont &base);   // captions: 12 px
QFont smallTitleFont(const QFont &base);  // figures: 14 px, medium
QFont smallLabelFont(const QFont &base);  // badges: 11 px, medium
QFont mediumTitleFont(const QFont &base); // section titles: 16 px, medium

// A section's title in the medium title font, found by `key`.
QLabel *sectionHeading(const QString &text, const QString &key);

} // namespace orvel
