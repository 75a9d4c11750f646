// What the framework's VST3, Standalone and AU wrappers instantiate: the
// processor, with the editor it opens.
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    WidthEditor::registerFactory();
    return new WidthProcessor();
}
