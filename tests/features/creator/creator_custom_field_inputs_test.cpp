/*
 * Drives the custom field inputs of an idea as a user would and checks both what they show and
 * what they report. field() builds the definitions, InputsHarness turns them into a snapshot, puts
 * the inputs in a window and collects their reports, and the tests look widgets up by a key made
 * from the record's identity and the field's sync id. A test types or picks something, then
 * compares the last report or the error label with the expected value.
 */
#include "features/creator/creator_custom_field_inputs.h"

#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "providers/provider_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The name is derived from the sync id, so a test can predict the label: the field "kept" is
// called "Alan kept". The scope is the one InputsHarness gives its snapshot.
CreatorCustomFieldDefinition field(const QString &syncId, CreatorCustomFieldType type, bool archived = false,
                                   std::vector<CreatorCustomFieldOption> options = {})
{
    return CreatorCustomFieldDefinition({.syncId = syncId,
                                         .scope = CreatorCustomFieldScope::idea,
                                         .fieldType = type,
                                         .name = u"Alan "_s + syncId,
                                         .options = std::move(options),
                                         .isArchived = archived,
                                         .createdAt = Instant::utc(2024, 1, 1),
                                         .updatedAt = Instant::utc(2024, 1, 1)});
}

// The inputs of one idea's fields in a window, and what they reported last.
struct InputsHarness {
    // Members are built from top to bottom and destroyed the other way round: inputs is built from
    // snapshot and window takes inputs, so this order must stay. The report callback captures
    // this, so the harness must stay at the address it was built at.
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    CreatorCustomFieldSnapshot snapshot;
    std::vector<CreatorCustomFieldValueList> reports;
    CreatorCustomFieldInputs *inputs;
    std::unique_ptr<QWidget> window;

    // Without a recordSyncId the snapshot gets no record id either; with one, the id is 7 whatever
    // the text.
    explicit InputsHarness(std::vector<CreatorCustomFieldDefinition> definitions, CreatorCustomFieldValueList values = {},
                           std::optional<QString> recordSyncId = u"idea-sync"_s)
        : snapshot(std::move(definitions), CreatorCustomFieldScope::idea,
                   recordSyncId ? std::optional<qint64>(7) : std::nullopt, recordSyncId, std::move(values)),
          inputs(new CreatorCustomFieldInputs(snapshot, [this](const CreatorCustomFieldValueList &v) { reports.push_back(v); })),
          window(testing::showInWindow(inputs, QSize(480, 600)))
    {
    }

    // The key comes from the harness's own snapshot, so this finds the inputs of the first record
    // only. The result is null when the field is not shown or its input is not a W.
    template <class W>
    W *input(const QString &syncId) const
    {
        return window->findChild<W *>(
            CreatorCustomFieldInputs::fieldKey(CreatorCustomFieldInputs::identityFor(snapshot), syncId));
    }
    QLabel *error(const QString &syncId) const
    {
        return window->findChild<QLabel *>(
            CreatorCustomFieldInputs::fieldKey(CreatorCustomFieldInputs::identityFor(snapshot), syncId) + u"-error"_s);
    }
    // Replaces the content by key events, so a report can come after each keystroke: "007" passes
    // through "0" and "00", which is why tests read last(). An empty text sends no character keys
    // and leaves just the deletion. The ASSERT leaves this helper, not the calling test.
    void type(const QString &syncId, const QString &text)
    {
        auto *line = input<QLineEdit>(syncId);
        ASSERT_TRUE(line) << syncId.toStdString();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
    }
    // An empty list can also mean that nothing was reported; a test that must tell the difference
    // looks at reports itself.
    CreatorCustomFieldValueList last() const { return reports.empty() ? CreatorCustomFieldValueList{} : reports.back(); }
};

struct InputCase {
    const char16_t *typed;
    std::optional<QString> stored; // nothing: refused
};

// Numbers are stored in their canonical form; what does not fit is named under the input and
// left out of the report.
TEST(CreatorCustomFieldInputs, NumbersAndDatesAreStoredAsTheStoreWritesThem)
{
    // Comma and point both separate decimals, but a digit is needed on each side: "1,50" becomes
    // "1.5", while "1." and ",5" are refused. A plus sign, needless zeros and the sign of a zero
    // are dropped.
    const InputCase numbers[] = {{u"007", u"7"_s},    {u"1,50", u"1.5"_s}, {u"+3", u"3"_s},
                                 {u"-0", u"0"_s},     {u"-0,00", u"0"_s},  {u"-12.500", u"-12.5"_s},
                                 {u"1.", std::nullopt}, {u",5", std::nullopt}, {u"abc", std::nullopt}};
    // 2024 is a leap year and 2023 is not, so the same day is taken in one and refused in the
    // other. "2024-2-3" is a real day but lacks the zero padding.
    const InputCase dates[] = {{u"2024-02-29", u"2024-02-29"_s},
                               {u"2023-02-29", std::nullopt},
                               {u"2024-13-01", std::nullopt},
                               {u"2024-2-3", std::nullopt}};
    InputsHarness harness({field(u"n"_s, CreatorCustomFieldType::number), field(u"d"_s, CreatorCustomFieldType::date)});
    const auto check = [&](const QString &id, const InputCase &c, const QString &message) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        // Emptied so that a report left by the case before cannot pass for this one.
        harness.reports.clear();
        harness.type(id, QString::fromUtf16(c.typed));
        if (c.stored) {
            ASSERT_FALSE(harness.reports.empty());
            // last() returns a copy; the const reference keeps it alive for found, which points
            // into it.
            const auto &values = harness.last();
            const auto found = std::ranges::find(values, id, &std::pair<QString, std::optional<QString>>::first);
            ASSERT_NE(found, values.end());
            EXPECT_EQ(found->second, c.stored);
            EXPECT_FALSE(harness.error(id)->isVisible());
        } else {
            // Reports are not checked here, since typing "1." passes through the valid "1".
            EXPECT_TRUE(harness.error(id)->isVisible());
            EXPECT_EQ(harness.error(id)->text(), message);
        }
    };
    for (const InputCase &c : numbers)
        check(u"n"_s, c, u"Geçerli bir sayı girin."_s);
    for (const InputCase &c : dates)
        check(u"d"_s, c, u"Tarih YYYY-AA-GG biçiminde olmalı."_s);
}

// A report holds every changed field that is valid, in the order of first change; a field made
// invalid drops out until it is valid again.
TEST(CreatorCustomFieldInputs, ReportsTheValidChangedFieldsInOrderOfFirstChange)
{
    InputsHarness harness({field(u"a"_s, CreatorCustomFieldType::number), field(u"b"_s, CreatorCustomFieldType::number)});
    harness.type(u"b"_s, u"2"_s);
    harness.type(u"a"_s, u"1"_s);
    // b comes first because it was typed first, although a is defined first.
    EXPECT_EQ(harness.last(), (CreatorCustomFieldValueList{{u"b"_s, u"2"_s}, {u"a"_s, u"1"_s}}));
    harness.type(u"b"_s, u"x"_s);
    // Typing in a brings a new report to look at; b still holds "x" and is missing from it.
    harness.type(u"a"_s, u"3"_s);
    EXPECT_EQ(harness.last(), (CreatorCustomFieldValueList{{u"a"_s, u"3"_s}}));
    harness.type(u"a"_s, QString());
    EXPECT_EQ(harness.last(), (CreatorCustomFieldValueList{{u"a"_s, std::nullopt}})) << "emptied is cleared";
}

// Text keeps its blanks and may hold 4,000 code points, not one more.
TEST(CreatorCustomFieldInputs, TextKeepsItsBlanksUpTo4000CodePoints)
{
    InputsHarness harness({field(u"t"_s, CreatorCustomFieldType::text)});
    auto *text = harness.input<QPlainTextEdit>(u"t"_s);
    ASSERT_TRUE(text);
    text->setPlainText(u"  not  "_s);
    EXPECT_EQ(harness.last(), (CreatorCustomFieldValueList{{u"t"_s, u"  not  "_s}}));
    // ş is one UTF-16 unit, so size(), which counts units, equals the number of code points here.
    text->setPlainText(QString(4000, u'ş'));
    EXPECT_EQ(harness.last().front().second->size(), 4000);
    const std::size_t reports = harness.reports.size();
    text->setPlainText(QString(4001, u'ş'));
    EXPECT_EQ(harness.reports.size(), reports) << "too long is not reported";
    EXPECT_EQ(harness.error(u"t"_s)->text(), u"Metin 4000 karakteri aşamaz."_s);
}

// An archived field shows only when it holds a value, read-only and never reported; a chosen
// option that was archived shows marked and cannot be chosen again; "Temizle" clears.
TEST(CreatorCustomFieldInputs, ArchivedFieldsAndOptionsStayAsStored)
{
    const std::vector<CreatorCustomFieldOption> options = {CreatorCustomFieldOption(u"o1"_s, u"Kısa"_s, false),
                                                           CreatorCustomFieldOption(u"o2"_s, u"Uzun"_s, true)};
    InputsHarness harness({field(u"gone"_s, CreatorCustomFieldType::text, true),
                           field(u"kept"_s, CreatorCustomFieldType::number, true),
                           field(u"s"_s, CreatorCustomFieldType::singleSelect, false, options)},
                          {{u"kept"_s, u"5"_s}, {u"s"_s, u"o2"_s}});
    EXPECT_FALSE(harness.input<QWidget>(u"gone"_s)) << "archived without a value: not shown";
    auto *kept = harness.input<QLineEdit>(u"kept"_s);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isReadOnly());
    bool named = false;
    for (const QLabel *label : harness.window->findChildren<QLabel *>())
        named = named || label->text() == u"Alan kept (Arşivlenmiş alan)"_s;
    EXPECT_TRUE(named);
    auto *select = harness.input<QComboBox>(u"s"_s);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->currentText(), u"Uzun (Arşivlenmiş)"_s);
    QStringList items;
    for (int index = 0; index < select->count(); ++index)
        items << select->itemText(index);
    EXPECT_EQ(items, (QStringList{u"Temizle"_s, u"Kısa"_s, u"Uzun (Arşivlenmiş)"_s}));
    // Emits the signal that a user's pick sends, with the index of "Temizle"; setting the current
    // index from code would not emit it.
    select->activated(0);
    EXPECT_EQ(harness.last(), (CreatorCustomFieldValueList{{u"s"_s, std::nullopt}}));
}

// The stored "lost" matches no option id, so there is no name to show and a general label takes
// its place.
TEST(CreatorCustomFieldInputs, AValueOfNoOptionShowsAsArchivedOption)
{
    const std::vector<CreatorCustomFieldOption> options = {CreatorCustomFieldOption(u"o1"_s, u"Kısa"_s, false)};
    InputsHarness harness({field(u"s"_s, CreatorCustomFieldType::singleSelect, false, options)}, {{u"s"_s, u"lost"_s}});
    EXPECT_EQ(harness.input<QComboBox>(u"s"_s)->currentText(), u"Arşivlenmiş seçenek"_s);
}

// A fresh snapshot of the same record keeps what was typed; another record starts over.
TEST(CreatorCustomFieldInputs, KeepsTypedTextForTheSameRecordOnly)
{
    InputsHarness harness({field(u"n"_s, CreatorCustomFieldType::number)});
    harness.type(u"n"_s, u"42"_s);
    const std::vector<CreatorCustomFieldDefinition> definitions = {field(u"n"_s, CreatorCustomFieldType::number)};
    // Record 7 with "idea-sync" is what the harness began with, so the key stays the same and 42
    // survives, although the new snapshot carries no values.
    harness.inputs->setSnapshot(CreatorCustomFieldSnapshot(definitions, CreatorCustomFieldScope::idea, 7, u"idea-sync"_s, {}));
    EXPECT_EQ(harness.input<QLineEdit>(u"n"_s)->text(), u"42"_s);
    const CreatorCustomFieldSnapshot other(definitions, CreatorCustomFieldScope::idea, 8, u"other-sync"_s, {});
    harness.inputs->setSnapshot(other);
    testing::settle();
    // harness.input() would still build the key of the first record, so the key is made from the
    // other snapshot here.
    auto *fresh = harness.window->findChild<QLineEdit *>(
        CreatorCustomFieldInputs::fieldKey(CreatorCustomFieldInputs::identityFor(other), u"n"_s));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->text().isEmpty());
    // QString keeps the zero character like any other, so the comparison covers all 8 characters
    // and not just "idea".
    EXPECT_EQ(CreatorCustomFieldInputs::identityFor(CreatorCustomFieldSnapshot(definitions, CreatorCustomFieldScope::idea,
                                                                               std::nullopt, std::nullopt, {})),
              u"idea"_s + QChar(u'\0') + u"new"_s);
}

TEST(CreatorCustomFieldInputs, ShowsNothingForOnlyArchivedEmptyFields)
{
    InputsHarness harness({field(u"a"_s, CreatorCustomFieldType::text, true)});
    EXPECT_FALSE(hasVisibleCreatorCustomFields(harness.snapshot));
    // findChildren() returns hidden widgets too, so this asks for no inputs at all, not merely for
    // invisible ones.
    EXPECT_TRUE(harness.inputs->findChildren<QWidget *>().isEmpty());
}

} // namespace
} // namespace orvel
