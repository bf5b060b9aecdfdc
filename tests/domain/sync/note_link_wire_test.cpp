/*
 * Checks the wire form of a link between a note and a category or creator idea. A link's sync id
 * is derived from its type, note and target, so a receiver can recompute it and refuse a payload
 * whose id does not match. The tests cover that derivation, then the rules for the ids that go
 * into it, then NoteLinkWire::fromJson, which applies both.
 */
#include "domain/sync/note_link_wire.h"

#include "domain/document/document_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using document_test::sha256Of;
using document_test::thrownMessage;

// The tests compare complete messages, so they also tell which check refused the input.
const QString kEndpointError = u"Geçersiz not bağlantısı kimliği."_s;
const QString kDataError = u"Geçersiz not bağlantısı verisi."_s;

// The sync id is passed in rather than derived, so a test can pair a target with an id that
// belongs to another one.
Json linkPayload(const char *type, const char *target, const QString &syncId)
{
    Json payload = Json::object();
    payload["payload_version"] = 1;
    payload["sync_id"] = jsonString(syncId);
    payload["note_sync_id"] = "note-1";
    payload["target_type"] = type;
    payload["target_sync_id"] = target;
    return payload;
}

TEST(NoteLinkWire, LinkIdHashesTheCompactTripleOfTypeNoteAndTarget)
{
    const QString categoryLink = u"note-link:"_s + sha256Of(R"(["category","note-1","cat:\"1\""])");
    EXPECT_EQ(NoteLinkTarget(NoteLinkKind::category, u"cat:\"1\""_s).linkId(u"note-1"_s), categoryLink);
    // The prefix has 10 characters and the SHA-256 digest 64 as hex text.
    EXPECT_EQ(categoryLink.size(), 74);
    EXPECT_EQ(NoteLinkTarget(NoteLinkKind::category, u"c1"_s).linkId(u"x1"_s),
              u"note-link:"_s + sha256Of(R"(["category","x1","c1"])"));
    EXPECT_EQ(NoteLinkTarget(NoteLinkKind::creatorIdea, u"idea-1"_s).linkId(u"note-1"_s),
              u"note-link:"_s + sha256Of(R"(["creator_idea","note-1","idea-1"])"));
    EXPECT_EQ(thrownMessage<FormatError>([] { NoteLinkTarget(NoteLinkKind::category, u"c"_s).linkId(u"note 1"_s); }),
              kEndpointError);
}

TEST(NoteLinkWire, EndpointsAreShortSpaceFreeWellFormedTexts)
{
    const QString pair = QString(QChar(0xd83d)) + QChar(0xde00);
    // 256 is the longest accepted length, ~ (U+007E) is the last character before the refused
    // U+007F, and a complete surrogate pair is well formed.
    for (const QString &valid : {u"a"_s, QString(256, u'x'), u"ç~"_s + pair}) {
        SCOPED_TRACE(valid.toStdString());
        EXPECT_EQ(validateNoteLinkEndpoint(valid), valid);
    }
    // The last three are broken surrogates: a high half alone, a low half without a high one
    // before it, and a high half followed by an ordinary letter.
    for (const QString &invalid : {QString(), QString(257, u'x'), u"a b"_s, u"a\u007f"_s, QString(QChar(0xd83d)),
                                   QString(QChar(0xde00)) + u'a', QString(QChar(0xd83d)) + u'a'}) {
        SCOPED_TRACE(invalid.toStdString());
        EXPECT_EQ(thrownMessage<FormatError>([&] { validateNoteLinkEndpoint(invalid); }), kEndpointError);
    }
}

TEST(NoteLinkWire, SyncIdMustBeTheLinkIdOfItsNoteAndTarget)
{
    const QString linkId = NoteLinkTarget(NoteLinkKind::category, u"cat-1"_s).linkId(u"note-1"_s);
    const Json accepted = linkPayload("category", "cat-1", linkId);
    const NoteLinkWire wire = NoteLinkWire::fromJson(accepted);
    EXPECT_EQ(wire.target(), NoteLinkTarget(NoteLinkKind::category, u"cat-1"_s));
    EXPECT_EQ(writeJsonUtf8(wire.toJson()), writeJsonUtf8(accepted));

    struct Refusal {
        const char *name;
        Json payload;
        QString message;
    };
    Json extraKey = accepted;
    extraKey["extra"] = 1;
    Json noteNotText = accepted;
    noteNotText["note_sync_id"] = 5;
    // An unknown type and a target with a space report their own errors although their ids would
    // not match either, so those checks run before the id comparison.
    const Refusal refusals[] = {
        {"another target", linkPayload("category", "cat-2", linkId), kDataError},
        {"the same target under the other type", linkPayload("creator_idea", "cat-1", linkId), kDataError},
        {"an unknown type", linkPayload("idea", "cat-1", linkId), u"Geçersiz not bağlantısı türü."_s},
        {"a target with a space", linkPayload("category", "cat 1", linkId), kEndpointError},
        {"an extra key", extraKey, kDataError},
        {"a note id that is no text", noteNotText, kDataError},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(thrownMessage<FormatError>([&] { NoteLinkWire::fromJson(r.payload); }), r.message);
    }
}

} // namespace
} // namespace orvel
