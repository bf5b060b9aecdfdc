/*
 * Checks the rules a creator workspace document must meet before it is accepted, and the
 * comparison that decides whether two JSON values are the same. The size tests build documents
 * that land on the byte limit and one byte past it. The shape tests start from a valid template or
 * layout and change one part, so the expected message belongs to that change. The equality tests
 * run every pair in both directions, because the answer must not depend on which side comes first.
 */
#include "domain/models/creator/workspace/creator_workspace_document_rules.h"

#include "core/errors/errors.h"
#include "domain/document/document_test_support.h"
#include "domain/models/creator/creator_workspace_test_support.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace orvel;
using namespace orvel::document_test;
using namespace Qt::StringLiterals;

namespace {

// The limit is 1024 times 1024 bytes, and it is inclusive: a value of exactly this size passes.
constexpr std::size_t kBudget = 1048576;

// Has to stay valid as it stands, because the tests also expect it to be accepted unchanged.
const char *const kTemplate =
    R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Video planı","created_at":"2024-05-01T10:00:00.000Z",)"
    R"("updated_at":"2024-05-02T10:00:00.000Z","blocks":[{"depth":0,"title":"Giriş","is_completed":false,)"
    R"("created_at":"2024-05-01T10:00:00.000Z","block_type":"paragraph","priority":3,"planned_date":null}]})";

// Parses the text anew on each call, so a change made for one case cannot reach the next.
Json templateWith(const std::function<void(Json &)> &change)
{
    Json value = json(kTemplate);
    change(value);
    return value;
}

// The text is pasted in after a comma, so it must hold at least one member and no outer braces.
Json layoutDocument(const char *members)
{
    return json((std::string(R"({"kind":"layout","idea_sync_id":"idea-1",)") + members + "}").c_str());
}

// A layout whose envelope under `syncId` takes exactly `bytes` bytes.
Json layoutOfEnvelopeBytes(const QString &syncId, std::size_t bytes)
{
    // Puts the trial columns into a full layout, so that the measured size includes the envelope
    // and the sync id and not just the columns.
    const auto withColumns = [](const Json &columns) {
        Json document = layoutDocument(R"("count":1,"weights":[1],"assignments":{})");
        document["count"] = columns["count"];
        document["weights"] = columns["weights"];
        return document;
    };
    // A column of 15 digits and a comma takes 16 bytes, and two columns are held back, which frees
    // 32 bytes. With a count of five digits, 30 to 45 bytes are still missing, and that many
    // weights get one more digit to close the gap.
    const Json document = withColumns(workspace_test::columnsFilling(
        bytes, [&](const Json &columns) { return workspace_test::envelopeBytes(syncId, withColumns(columns)); }));
    // Proves that the size was really met; a builder that missed by a few bytes would make the
    // limit tests meaningless.
    EXPECT_EQ(workspace_test::envelopeBytes(syncId, document), bytes);
    return document;
}

} // namespace

TEST(CreatorWorkspaceDocumentRules, TheByteBudgetHoldsExactlyOneMebibyte)
{
    const QString budgetFault = u"Şablon veya sütun düzeni 1 MiB bütçesini aşıyor."_s;
    // A JSON string takes its bytes and two quotes; "ş" takes two bytes.
    EXPECT_NO_THROW(validateCreatorWorkspaceByteBudget(std::string(kBudget - 2, 'a')));
    // With its two quotes this string takes 1048577 bytes, one more than the budget.
    EXPECT_EQ(thrownMessage<FormatError>([&] { validateCreatorWorkspaceByteBudget(std::string(kBudget - 1, 'a')); }),
              budgetFault);
    // This has as many characters as the accepted string above, but "ş" takes a second byte and
    // brings the total to 1048577. A check that counted characters would let it through.
    EXPECT_EQ(thrownMessage<FormatError>([&] { validateCreatorWorkspaceByteBudget(std::string(kBudget - 3, 'a') + "ş"); }),
              budgetFault);

    // The same sync id must be used for building and for validating, because its length is part of
    // the envelope that is measured.
    const QString syncId = u"creator-layout:idea-1"_s;
    EXPECT_NO_THROW(validateCreatorWorkspaceDocument(syncId, layoutOfEnvelopeBytes(syncId, kBudget)));
    const Json oneByteOver = layoutOfEnvelopeBytes(syncId, kBudget + 1);
    EXPECT_EQ(thrownMessage<FormatError>([&] { validateCreatorWorkspaceDocument(syncId, oneByteOver); }), budgetFault);
}

// The shape rules themselves are checked against both codec sides with the payload tests.
TEST(CreatorWorkspaceDocumentRules, RefusesWhatAReceivedDocumentWouldBeRefusedFor)
{
    struct Case {
        const char *name;
        QString syncId;
        Json document;
        QString message;
    };
    const QString templateSyncId = u"creator-template:0f8fad5b-d9cb-469f-a165-70867728950e"_s;
    const auto templateDocument = [](Json workspaceTemplate) {
        return Json{{"kind", "template"}, {"template", std::move(workspaceTemplate)}};
    };
    // The sync id cases pair a faulty id with a valid layout, and the document cases do the
    // reverse, so a single rule can answer. The length case sits one past the limit of 256.
    const Case cases[] = {
        {"a template layout that is a list", templateSyncId,
         templateDocument(templateWith([](Json &t) { t["layout"] = Json::array(); })),
         u"creator_workspace_documents.template_layout JSON nesnesi olmalı."_s},
        {"a blank sync id", u"  "_s, layoutDocument(R"("count":1,"weights":[1],"assignments":{})"),
         u"creator_workspace_documents.sync_id boş veya yalnızca boşluk olamaz."_s},
        {"a sync id of 257 characters", QString(257, u'x'), layoutDocument(R"("count":1,"weights":[1],"assignments":{})"),
         u"creator_workspace_documents.sync_id en fazla 256 karakter olabilir."_s},
        {"a list for a document", u"s"_s, Json::array(),
         u"creator_workspace_documents.document JSON nesnesi olmalı."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrownMessage<FormatError>([&] { validateCreatorWorkspaceDocument(c.syncId, c.document); }),
                  c.message);
    }
    EXPECT_NO_THROW(validateCreatorWorkspaceDocument(templateSyncId, templateDocument(json(kTemplate))));
    EXPECT_NO_THROW(validateCreatorWorkspaceDocument(templateSyncId, templateDocument(templateWith([](Json &t) {
        t["layout"] = json(R"({"count":2,"weights":[1,2.5],"block_counts":[0,1]})");
    }))));
    EXPECT_NO_THROW(validateCreatorWorkspaceDocument(
        u"creator-layout:idea-1"_s, layoutDocument(R"("count":2,"weights":[1,1],"assignments":{"b-1":1})")));
    // A single template is checked under the sync id its own id gives it.
    EXPECT_NO_THROW(validateCreatorWorkspaceTemplate(json(kTemplate)));
    EXPECT_EQ(thrownMessage<FormatError>([] {
                  validateCreatorWorkspaceTemplate(templateWith([](Json &t) { t["id"] = "kısa"; }));
              }),
              u"creator_workspace_documents.document.template.id canonical UUID olmalı."_s);
    // A number JSON cannot carry fails before any shape rule.
    EXPECT_THROW(validateCreatorWorkspaceTemplate(templateWith([](Json &t) { t["blocks"] = NAN; })), FormatError);
}

TEST(CreatorWorkspaceDocumentRules, JsonEqualityIgnoresMemberOrderAndNumberForm)
{
    struct Case {
        const char *a;
        const char *b;
        bool equal;
    };
    // A member holding null differs from a missing member. The pair with "a" and "b" both null has
    // equal sizes, so it catches a lookup that treats an absent key as null.
    const Case cases[] = {
        {R"({"a":1,"b":[1,2]})", R"({"b":[1,2],"a":1})", true},
        {R"({"a":1})", R"({"a":1.0})", true},
        {R"([1,2])", R"([2,1])", false},
        {R"({"a":1})", R"({"a":1,"b":null})", false},
        {R"({"a":null})", R"({"b":null})", false},
        {R"({"a":"1"})", R"({"a":1})", false},
        {R"({"a":{"x":[{"y":true}]}})", R"({"a":{"x":[{"y":true}]}})", true},
        {R"({"a":{"x":[{"y":true}]}})", R"({"a":{"x":[{"y":false}]}})", false},
        {R"(null)", R"({})", false},
        {R"([])", R"({})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(creatorWorkspaceJsonEqual(json(c.a), json(c.b)), c.equal);
        // A compare that walked only the members of its first argument could miss an extra member
        // in the second; the swapped call exposes that.
        EXPECT_EQ(creatorWorkspaceJsonEqual(json(c.b), json(c.a)), c.equal);
    }
}

// A layout's assignments run to thousands of members, which the compare looks up by an index
// of its own rather than by the ordered map's search: the same answers at that size.
TEST(CreatorWorkspaceDocumentRules, JsonEqualityOfLargeMapsMatchesMemberByMember)
{
    // The value follows from the key and not from the position, so both directions produce the
    // same members. Of 100 members, the reversed map starts with "99" and the other with "0".
    const auto assignments = [](int members, bool reversed) {
        Json map = Json::object();
        for (int i = 0; i < members; ++i) {
            const int key = reversed ? members - 1 - i : i;
            map[std::to_string(key)] = key % 3;
        }
        return map;
    };
    const Json base = assignments(100, false);
    // Key 57 holds 0 in the base map, as 57 is divisible by 3, so 1.5 changes the value and leaves
    // the keys alone.
    Json otherValue = base;
    otherValue["57"] = 1.5;
    // Key 99 held 0 and the new key 100 gets 0 too. Size and values therefore match, and only a
    // compare of the keys can tell the maps apart.
    Json renamedKey = base;
    renamedKey.erase("99");
    renamedKey["100"] = 0;
    // Key 42 already holds the integer 0, so this changes the form of the number and not its
    // value.
    Json realNumbers = base;
    realNumbers["42"] = 0.0;
    struct Case {
        const char *name;
        Json other;
        bool equal;
    };
    const Case cases[] = {
        {"the same members in reverse order", assignments(100, true), true},
        {"one value that differs", otherValue, false},
        {"one key that differs", renamedKey, false},
        {"one member fewer", assignments(99, false), false},
        {"an integer written as a real", realNumbers, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(creatorWorkspaceJsonEqual(base, c.other), c.equal);
        EXPECT_EQ(creatorWorkspaceJsonEqual(c.other, base), c.equal);
    }
}
