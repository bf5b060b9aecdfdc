/*
 * Checks the rules for budget entries, subscriptions, categories and weekly goals on both the
 * encoder and the decoder. Encoder cases edit the column values of a golden row, while decoder
 * cases edit the JSON of a golden payload; both name the exact refusal they expect. Accepted
 * values at the edges of the ranges stand beside the refused ones, so a bound moved by one is
 * noticed.
 */
#include "payload_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

TEST(BudgetPayloads, AmountsTypesAndCyclesOnBothSides)
{
    // Zero is a valid amount for an entry on both sides, and -1 is the first refused value. A
    // subscription is stricter and refuses zero as well.
    EXPECT_EQ(encodeEdited("budget entry", {{u"amount_minor"_s, SqlValue(0)}})["amount_minor"], 0);
    EXPECT_NO_THROW(decodedMap("budget entry", {{"amount_minor", "0"}}));
    // The category case puts a blank before 501 letters: even with the blank trimmed, the text is
    // one over the limit of 500, so trimming can't rescue it. The date 2025-02-30 has the right
    // shape but is no calendar day.
    expectEncoderRefusals({
        {"budget entry", {{u"amount_minor"_s, SqlValue(-1)}}, u"budget_entries.amount_minor negatif olamaz."_s},
        {"budget entry", {{u"entry_type"_s, SqlValue(u"Income"_s)}}, u"budget_entries.entry_type income veya expense olmalı."_s},
        {"budget entry", {{u"title"_s, SqlValue(u"  "_s)}},
         u"budget_entries.title boş olamaz ve en fazla 500 karakter olabilir."_s},
        {"budget entry", {{u"category"_s, SqlValue(u" "_s + QString(501, u'c'))}},
         u"budget_entries.category en fazla 500 karakter olabilir."_s},
        {"budget entry", {{u"note"_s, SqlValue(QString(100001, u'n'))}},
         u"budget_entries.note en fazla 100000 karakter olabilir."_s},
        {"budget entry", {{u"entry_date"_s, SqlValue(u"2025-02-30"_s)}},
         u"budget_entries.entry_date geçerli bir takvim tarihi olmalı."_s},
        {"budget subscription", {{u"amount_minor"_s, SqlValue(0)}},
         u"budget_subscriptions.amount_minor sıfırdan büyük olmalı."_s},
        {"budget subscription", {{u"billing_cycle"_s, SqlValue(u"weekly"_s)}},
         u"budget_subscriptions.billing_cycle monthly veya yearly olmalı."_s},
        {"budget subscription", {{u"name"_s, SqlValue(u" \t"_s)}},
         u"budget_subscriptions.name boş olamaz ve en fazla 500 karakter olabilir."_s},
        {"budget category", {{u"name"_s, SqlValue(u" "_s)}},
         u"budget_categories.name boş olamaz ve en fazla 500 karakter olabilir."_s},
        {"budget category", {{u"updated_at"_s, SqlValue(u"2025-02-28T00:00:00Z"_s)}},
         u"budget_categories.updated_at created_at öncesinde olamaz."_s},
    });
    // "expenses" has eight letters and fails the bound of seven, so its message is about length.
    // "Income" has six, passes the bound and fails on its capital letter, because the values are
    // case-sensitive.
    expectDecoderRefusals({
        {"budget entry", {{"amount_minor", "-1"}}, u"budget_entries.amount_minor negatif olamaz."_s},
        // The length bound comes before the value check.
        {"budget entry", {{"entry_type", R"("expenses")"}}, u"budget_entries.entry_type en fazla 7 karakter olabilir."_s},
        {"budget entry", {{"entry_type", R"("Income")"}}, u"budget_entries.entry_type income veya expense olmalı."_s},
        {"budget subscription", {{"amount_minor", "0"}}, u"budget_subscriptions.amount_minor sıfırdan büyük olmalı."_s},
        {"budget subscription", {{"billing_cycle", R"("Yearly")"}},
         u"budget_subscriptions.billing_cycle monthly veya yearly olmalı."_s},
        {"budget category", {{"updated_at", R"("2025-02-28T00:00:00Z")"}},
         u"budget_categories.updated_at created_at öncesinde olamaz."_s},
    });
}

// An entry's title and a subscription's name keep their outer blanks, while an entry's category
// and a budget category's name lose them. Trimming them all alike would change texts that users
// typed.
TEST(BudgetPayloads, CategoriesAreTrimmedWhereTheirRulesSay)
{
    const std::string entry = decodedMap("budget entry", {{"title", R"(" Kira ")"}, {"category", R"(" Ev ")"}});
    EXPECT_NE(entry.find(R"("title":" Kira ")"), std::string::npos) << entry;
    EXPECT_NE(entry.find(R"("category":"Ev")"), std::string::npos) << entry;
    const std::string subscription = decodedMap("budget subscription", {{"name", R"(" Müzik ")"}});
    EXPECT_NE(subscription.find(R"("name":" Müzik ")"), std::string::npos) << subscription;
    EXPECT_NE(decodedMap("budget category", {{"name", R"("  Ev ")"}}).find(R"("name":"Ev")"), std::string::npos);
}

TEST(BudgetPayloads, WeeklyGoalsStartOnAMondayAndBoundTheirSeconds)
{
    // The upper bound is inclusive: 31536000 is encoded, and 31536001 is refused on both sides
    // below.
    EXPECT_EQ(encodeEdited("weekly goal", {{u"target_seconds"_s, SqlValue(31536000)}})["target_seconds"], 31536000);
    // 2025-03-04 is a Tuesday. Its sync_id is edited to the same date, so the weekday is what is
    // wrong in that case. "2025-3-3" fails on its shape and 2025-02-30 on the calendar, each with
    // its own message.
    expectEncoderRefusals({
        {"weekly goal", {{u"week_start"_s, SqlValue(u"2025-03-04"_s)}, {u"sync_id"_s, SqlValue(u"focus-week:2025-03-04"_s)}},
         u"focus_weekly_goals.week_start haftanın Pazartesi günü olmalı."_s},
        {"weekly goal", {{u"week_start"_s, SqlValue(u"2025-3-3"_s)}},
         u"focus_weekly_goals.week_start YYYY-MM-DD biçiminde olmalı."_s},
        {"weekly goal", {{u"week_start"_s, SqlValue(u"2025-02-30"_s)}},
         u"focus_weekly_goals.week_start geçerli bir takvim tarihi olmalı."_s},
        {"weekly goal", {{u"target_seconds"_s, SqlValue(31536001)}},
         u"focus_weekly_goals.target_seconds 0..31536000 aralığında olmalı."_s},
        {"weekly goal", {{u"limit_seconds"_s, SqlValue(-1)}},
         u"focus_weekly_goals.limit_seconds 0..31536000 aralığında olmalı."_s},
        {"weekly goal", {{u"updated_at"_s, SqlValue(u"2025-02-28T23:59:59Z"_s)}},
         u"focus_weekly_goals.updated_at created_at öncesinde olamaz."_s},
    });
    // A fraction such as 1.5 is refused as not being an integer, although it lies within the
    // range.
    expectDecoderRefusals({
        {"weekly goal", {{"target_seconds", "31536001"}}, u"focus_weekly_goals.target_seconds 0..31536000 aralığında olmalı."_s},
        {"weekly goal", {{"limit_seconds", "1.5"}}, u"focus_weekly_goals.limit_seconds tam sayı olmalı."_s},
        {"weekly goal", {{"updated_at", R"("2025-02-28T23:59:59Z")"}},
         u"focus_weekly_goals.updated_at created_at öncesinde olamaz."_s},
    });
}
