#pragma once

// An editor on a processor's parameters, showing readings the tests write.
#include "EditorInspector.h"
#include "ProcessorFixture.h"
#include "editor/PluginEditor.h"

#include <memory>

struct EditorFixture
{
    std::unique_ptr<WidthProcessor> processor = fixture::makeProcessor();
    Readings readings;
    std::unique_ptr<WidthEditor> editor = std::make_unique<WidthEditor> (*processor, readings);
    EditorInspector inspect { *editor };
};
