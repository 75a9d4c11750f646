// GoogleTest entry point for tests that use the framework: message manager,
// fonts and timers need it initialised for the whole run.
#if __has_include("editor/PluginEditor.h")
#include "editor/PluginEditor.h"
#define ZOVRA_TESTS_SEE_THE_EDITOR 1
#endif

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Settings the code under test remembers for the user go to a folder of the run's own.
    const auto config = juce::File::createTempFile ("config");
    config.createDirectory();
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
#if ZOVRA_TESTS_SEE_THE_EDITOR
    // The plug-in as its formats assemble it. The host tests link only the
    // framework (with its hosting) and see no editor.
    WidthEditor::registerFactory();
#endif
    const auto result = RUN_ALL_TESTS();
    config.deleteRecursively();
    return result;
}
