#include "qt_application_environment.h"

#include "editor/layout/editor_document_fonts.h"

#include <QApplication>

namespace {

// The screens' tests run offscreen. CTest sets only the time zone for them (they run once per
// zone), so the platform is chosen here unless the caller chose one.
struct OffscreenApplication : QApplication {
    static int &offscreen(int &argc)
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    // The program registers the editors' document family at start-up; without it their text
    // takes its spaces and digits from the colour emoji face, and the screenshots would show that.
    OffscreenApplication(int &argc, char **argv) : QApplication(offscreen(argc), argv)
    {
        orvel::ensureEditorDocumentFontsLoaded();
    }
};

} // namespace

[[maybe_unused]] static const auto *const environment =
    orvel::testing::addQtApplicationEnvironment<OffscreenApplication>();
