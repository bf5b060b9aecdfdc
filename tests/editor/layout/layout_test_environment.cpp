#include "editor/layout/editor_document_fonts.h"

#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every layout test measures with the real document faces on an offscreen screen, so the
// figures they compare are the same on every machine with fonts-noto-core; the editor view's
// and the table views' tests drive widgets on it.
class LayoutTestEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "orvel_editor_tests";
        static char *argv[] = {name, nullptr};
        _application = std::make_unique<QApplication>(argc, argv);
        try {
            orvel::ensureEditorDocumentFontsLoaded();
        } catch (const std::exception &error) {
            FAIL() << "The document faces (fonts-noto-core) could not be loaded: " << error.what();
        }
    }
    void TearDown() override { _application.reset(); }

private:
    std::unique_ptr<QApplication> _application;
};

[[maybe_unused]] testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(new LayoutTestEnvironment);

} // namespace
