/*
 * Prints up to 15 significant digits, so 0.1 + 0.2 shows as 0.3; an exponent form such as 1e+20
 * gets no ".0".
 */
#include "features/shared/texts/decimal_text.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString decimalText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

} // namespace orvel
