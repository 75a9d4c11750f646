#pragma once

// The bundle's Turtle, written at build time from the parameter table and the
// factory presets, so the ports a host reads and the parameters the processor
// holds cannot drift apart.
#include <map>
#include <string>

class WidthProcessor;

namespace lv2::turtle
{
// File name -> contents of every Turtle file in the bundle.
std::map<std::string, std::string> bundleFiles (WidthProcessor& processor, const std::string& binaryName);
} // namespace lv2::turtle
