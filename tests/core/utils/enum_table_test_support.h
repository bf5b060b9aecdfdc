#pragma once

#include "core/utils/enum_table.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace orvel::testing {

// Every entry of the table reads back through its code, the table lists the values in their
// order (so a value is never listed twice) and hands out the entry's own label.
template <class Enum>
void expectTableReadsBack(const char *table)
{
    SCOPED_TRACE(table);
    int number = 0;
    for (const EnumEntry<Enum> &entry : EnumTable<Enum>::entries) {
        SCOPED_TRACE(entry.code.toString().toStdString());
        EXPECT_EQ(static_cast<int>(entry.value), number++);
        EXPECT_EQ(toCode(entry.value), entry.code);
        EXPECT_EQ(fromCode<Enum>(toCode(entry.value)), entry.value);
        EXPECT_EQ(label(entry.value), entry.label);
    }
}

// The codes, or the labels, of a table in its order, joined by `|`.
template <class Enum>
QString joinedTexts(QStringView EnumEntry<Enum>::*text)
{
    QStringList texts;
    for (const EnumEntry<Enum> &entry : EnumTable<Enum>::entries)
        texts << (entry.*text).toString();
    return texts.join(u'|');
}

template <class Enum>
QString tableCodes()
{
    return joinedTexts<Enum>(&EnumEntry<Enum>::code);
}

template <class Enum>
QString tableLabels()
{
    return joinedTexts<Enum>(&EnumEntry<Enum>::label);
}

} // namespace orvel::testing
