/*
 * Drives the idea editor dialog through its widgets and checks what reaches the save callback, the
 * result callback and the screen. Three tests open the dialog by itself through a harness whose
 * save callback records each draft or throws on demand; the last goes through the whole page and
 * reads the database back. Widgets are looked up by object name, so renaming one in the dialog
 * breaks these tests. The harness has to be opened before its other helpers are used, since they
 * work on the dialog pointer that opening fills in.
 */
#include "features/creator/creation/content_creation_page_fixture.h"

#include "features/creator/creator_custom_field_inputs.h"
#include "features/creator/ideas/creator_idea_editor_dialog.h"
#include "core/errors/errors.h"

#include <QComboBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

CreatorProductionStage stage(const QString &syncId, const QString &name, CreatorContentStatus base, bool archived = false)
{
    return CreatorProductionStage({.syncId = syncId, .name = name, .baseStatus = base, .isArchived = archived});
}

CreatorCustomFieldSnapshot noFields() { return CreatorCustomFieldSnapshot({}, CreatorCustomFieldScope::idea, {}, {}, {}); }

// A null box gives an empty list, so a missing combo box shows up as a list mismatch rather than a
// crash.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int index = 0; box && index < box->count(); ++index)
        texts << box->itemText(index);
    return texts;
}

// The editor over a window, and what it gave back.
struct EditorHarness {
    // Declared before the window, so the theme is in place when the window is built and is
    // released after it.
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    std::unique_ptr<QWidget> window = testing::showInWindow(new QWidget, QSize(900, 800));
    std::vector<CreatorIdeaDraft> saves;
    // The outer optional tells whether the dialog has reported back at all, the inner one whether
    // it handed over a draft.
    std::optional<std::optional<CreatorIdeaDraft>> result;
    std::function<void(const CreatorIdeaDraft &)> fail; // throws instead of storing when set
    QDialog *dialog = nullptr;

    void open(CreatorIdeaEditorInput input)
    {
        // Replaces any save callback the test put into the input. It captures this harness, which
        // must therefore stay where it is while the dialog is open.
        input.save = [this](const CreatorIdeaDraft &draft) {
            // Runs before the draft is recorded, so a save that throws leaves no entry in saves.
            if (fail)
                fail(draft);
            saves.push_back(draft);
        };
        showCreatorIdeaEditor(window.get(), std::move(input), [this](std::optional<CreatorIdeaDraft> draft) { result = draft; });
        dialog = ContentCreationHarness::waitForDialog(u"creator-idea-editor"_s);
    }
    template <class W>
    W *child(const QString &key) const
    {
        // Gives null when no descendant has both this type and this name.
        return dialog->findChild<W *>(key);
    }
    QString error() const
    {
        auto *line = child<QLabel>(u"creator-idea-editor-error"_s);
        // A hidden line counts as no error, even if it still holds an old text.
        return line && line->isVisible() ? line->text() : QString();
    }
    void save() { ContentCreationHarness::clickIn(dialog, u"creator-idea-editor-save"_s); }
};

// A blank title is refused in the dialog; a save that throws keeps the dialog open with the
// message of a state or format error, or the general one for anything else or an empty
// message; a stored save closes it with the trimmed draft.
TEST(CreatorIdeaEditorDialog, KeepsTheFormOpenUntilTheSaveStored)
{
    EditorHarness harness;
    harness.open({.customFields = noFields()});
    ASSERT_TRUE(harness.dialog);
    EXPECT_EQ(harness.dialog->windowTitle(), u"İçerik fikri ekle"_s);
    // The title is still untouched here, and the empty saves list below shows that the refusal
    // comes before the callback is reached.
    harness.save();
    EXPECT_EQ(harness.error(), u"İçerik fikri yazın."_s);
    EXPECT_TRUE(harness.saves.empty());

    harness.child<QLineEdit>(u"creator-idea-title"_s)->setText(u"  İnceleme  "_s);
    // Each entry pairs what the save throws with the text the form must show. The ArgumentError
    // carries a text too, but "kimlik" must not reach the user.
    const std::vector<std::pair<std::function<void()>, QString>> failures = {
        {[] { throw StateError(u"Fikir başka yerde değişti."_s); }, u"Fikir başka yerde değişti."_s},
        {[] { throw FormatError(u"Biçim bozuk."_s); }, u"Biçim bozuk."_s},
        {[] { throw StateError(QString()); }, u"Kaydetme başarısız oldu. Lütfen tekrar deneyin."_s},
        {[] { throw ArgumentError(u"kimlik"_s); }, u"Kaydetme başarısız oldu. Lütfen tekrar deneyin."_s},
    };
    // All cases run on the same open dialog, so each one also proves that the failure before it
    // left the form usable and that its message gets replaced.
    for (const auto &[thrower, shown] : failures) {
        SCOPED_TRACE(shown.toStdString());
        harness.fail = [thrower](const CreatorIdeaDraft &) { thrower(); };
        harness.save();
        EXPECT_EQ(harness.error(), shown);
        EXPECT_TRUE(harness.dialog->isVisible());
        EXPECT_TRUE(harness.child<QPushButton>(u"creator-idea-editor-save"_s)->isEnabled());
    }
    // An empty function tests false in the save callback, so the next save is stored.
    harness.fail = {};
    harness.save();
    // The result may arrive after the click has returned, and the lines below dereference it, so a
    // timeout has to end the test here.
    ASSERT_TRUE(testing::waitUntil([&] { return harness.result.has_value(); }));
    ASSERT_TRUE(*harness.result);
    EXPECT_EQ((*harness.result)->title, u"İnceleme"_s);
    EXPECT_EQ((*harness.result)->status, CreatorContentStatus::idea);
}

// The stage list offers the live stages, an archived one only while chosen, and a stage the
// list no longer knows under the idea's stage name; a stage sets its base status, another
// status clears the stage.
TEST(CreatorIdeaEditorDialog, OffersTheStagesThatFitTheIdea)
{
    EditorHarness harness;
    // The idea points at a stage that is missing from the list passed below; only the name kept on
    // the idea can label it.
    const CreatorContentIdea idea({.id = 4,
                                   .title = u"Çekim"_s,
                                   .status = CreatorContentStatus::production,
                                   .productionStageSyncId = u"st-gone"_s,
                                   .productionStageName = u"Eski kurgu"_s,
                                   .createdAt = Instant::now()});
    harness.open({.initial = idea,
                  .stages = {stage(u"st-cut"_s, u"Kurgu"_s, CreatorContentStatus::production),
                             stage(u"st-old"_s, u"Arşiv"_s, CreatorContentStatus::idea, true),
                             stage(u"st-plan"_s, u"Senaryo"_s, CreatorContentStatus::planned)},
                  .customFields = noFields()});
    EXPECT_EQ(harness.dialog->windowTitle(), u"İçerik fikrini düzenle"_s);
    auto *stages = harness.child<QComboBox>(u"creator-idea-production-stage"_s);
    auto *status = harness.child<QComboBox>(u"creator-idea-base-status"_s);
    // The default entry carries the name of the current status, "Arşiv" is left out as archived
    // and not chosen, and the idea's own stage comes last, marked as archived.
    EXPECT_EQ(items(stages), (QStringList{u"Varsayılan · Üretimde"_s, u"Kurgu"_s, u"Senaryo"_s, u"Eski kurgu · Arşivli"_s}));
    EXPECT_EQ(stages->currentText(), u"Eski kurgu · Arşivli"_s);
    // Emitting the signal runs the dialog's handler as a user's pick would. Entry 2 is "Senaryo",
    // whose base status is planned.
    stages->activated(2);
    EXPECT_EQ(status->currentText(), u"Planlanan"_s);
    status->activated(2);
    EXPECT_EQ(stages->currentText(), u"Varsayılan · Üretimde"_s) << "another status clears the stage";
    // Four entries become three: the default, "Kurgu" and "Senaryo".
    EXPECT_EQ(items(stages).size(), 3) << "the stage the idea had is gone from the list once cleared";
    harness.save();
    ASSERT_TRUE(testing::waitUntil([&] { return harness.result.has_value(); }));
    EXPECT_EQ((*harness.result)->status, CreatorContentStatus::production);
    EXPECT_FALSE((*harness.result)->productionStageSyncId);
}

TEST(CreatorIdeaEditorDialog, ShowsNoStageListWithoutStagesAndNamesTheLinkedRecord)
{
    EditorHarness harness;
    harness.open({.linkedDeviceName = u"Kamera"_s, .customFields = noFields()});
    // The combo box exists even without stages and is merely hidden, which is why it can be
    // dereferenced here.
    EXPECT_FALSE(harness.child<QComboBox>(u"creator-idea-production-stage"_s)->isVisible());
    EXPECT_EQ(harness.child<QLabel>(u"creator-idea-linked-device"_s)->text(), u"Envanter kaydına ekleniyor: Kamera"_s);
}

// Editing an idea with custom fields on the page: the number is stored as the store writes it,
// and a removed date leaves the idea undated.
TEST(CreatorIdeaEditorDialog, StoresCustomFieldsAndARemovedDateThroughThePage)
{
    ContentCreationHarness harness;
    // The field definition and the idea are written before the page starts, so both are there when
    // it loads.
    harness.files.execute(u"INSERT INTO creator_custom_field_definitions (sync_id, scope, field_type, name, created_at, "
                          "updated_at) VALUES ('f-budget', 'idea', 'number', 'Bütçe', '2024-01-01T00:00:00.000Z', "
                          "'2024-01-01T00:00:00.000Z')"_s);
    const qint64 id = harness.idea(u"Tarihli"_s, CreatorContentStatus::planned, Instant::local(2026, 3, 5));
    harness.start();
    QDialog *editor = harness.editFromMenu(u"creator-idea-group-regular-none-tiles"_s, 0);
    ASSERT_TRUE(editor);
    QLineEdit *budget = nullptr;
    // The object name has a varying part between prefix and sync id, so both ends are matched
    // instead of the whole name.
    for (QLineEdit *field : editor->findChildren<QLineEdit *>())
        if (field->objectName().startsWith(u"creator-custom-field-"_s) && field->objectName().endsWith(u"-f-budget"_s))
            budget = field;
    ASSERT_TRUE(budget);
    // Typed as key events, so the input handles it like a user's typing; "007" must be stored as
    // "7".
    QTest::keyClicks(budget, u"007"_s);
    ContentCreationHarness::clickIn(editor, u"creator-idea-date-clear"_s);
    ContentCreationHarness::clickIn(editor, u"creator-idea-editor-save"_s);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(harness.files.value(u"SELECT value_text FROM creator_custom_field_values WHERE field_sync_id = 'f-budget'"_s).toText(),
              u"7"_s);
    // The row itself must still exist for front() to be valid; only its date is null.
    EXPECT_TRUE(harness.files.query(u"SELECT planned_date FROM creator_content_ideas WHERE id = ?"_s, {id})
                    .front()
                    .value(u"planned_date"_s)
                    .isNull());
}

} // namespace
} // namespace orvel::content_creation_fixture
