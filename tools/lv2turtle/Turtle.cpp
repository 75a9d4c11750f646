/*
 * Builds the text of the three Turtle files that describe the plug-in to LV2 hosts and returns it
 * as a map from file name to content; writing to disk is left to the caller. Port data comes from
 * the parameter table and preset data from the processor's bank. Small helpers format numbers,
 * strings and URIs, the port writers return bracketed nodes without a final full stop, and plugin,
 * presets and manifest join these into statements. The files refer to one another by URI, so a URI
 * needed in several places is built from the same constants or helper.
 */
#include "Turtle.h"

#include "formats/lv2/Lv2Ports.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace lv2::turtle
{
namespace
{
using wid::parameters::Description;

// Goes at the top of each of the three files, since prefixes declared in one Turtle file do not
// carry over to another. A new vocabulary used in any writer below needs its line here.
const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                             "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

// Every value in the table has at most one decimal; Turtle wants a point, whatever the locale.
std::string number (double value)
{
    char text[64];
    std::snprintf (text, sizeof text, "%.1f", value);
    return text;
}

bool isWhole (float value) { return juce::exactlyEqual (value, std::floor (value)); }

// A switch counts as integer whatever its interval. Other parameters need a whole step of at least
// 1 and whole limits: 0 to 200 in steps of 1 qualifies, the same range in steps of 0.5 does not.
bool isInteger (const Description& d)
{
    return d.isSwitch() || (d.interval >= 1.0f && isWhole (d.interval) && isWhole (d.minimum) && isWhole (d.maximum));
}

// Integer ports get integer literals, as hosts and checkers expect of lv2:integer.
std::string portValue (const Description& d, double value)
{
    // A value of 70 becomes 70 on an integer port and 70.0 on any other.
    return isInteger (d) ? std::to_string (std::lround (value)) : number (value);
}

// Escapes quotes and backslashes, nothing else. The text has to be a single line, because a Turtle
// string in plain double quotes cannot contain a raw line break.
std::string quoted (const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Adds the brackets without escaping, so the text must already be a valid URI; relativeUri
// prepares the binary's name for this.
std::string uri (const std::string& text) { return "<" + text + ">"; }

// Numbers from 1, so index 0 becomes :preset1. The manifest and presets.ttl both use this
// function, which keeps their URIs equal.
std::string presetUri (int index) { return uri (std::string (pluginUri) + ":preset" + std::to_string (index + 1)); }

std::string unitOf (const Description& d)
{
    if (d.unit == "%")
        return "units:pc";
    if (d.unit == "Hz")
        return "units:hz";
    if (d.unit == "dB")
        return "units:db";
    // An empty result makes controlPort leave the unit line out.
    return {};
}

// A value as the parameter can hold it: on its step.
float onStep (const Description& d, float value)
{
    // Steps are counted from the minimum, not from zero: with minimum 20, interval 5 and value 33,
    // 13 / 5 = 2.6 rounds to 3 steps, giving 35. The clamp matters when the range is not a whole
    // number of steps: from 0 to 10 by 4, the value 10 would round up to 12. The interval must not
    // be zero.
    return juce::jlimit (d.minimum, d.maximum, d.minimum + std::round ((value - d.minimum) / d.interval) * d.interval);
}

// The editor's sections, so generic host UIs show the controls the way the window does.
struct ControlGroup
{
    const char* symbol;
    const char* label;
    std::vector<wid::parameters::Id> members;
};

const std::vector<ControlGroup>& controlGroups()
{
    using wid::parameters::Id;
    // Built once and never changed, so references to its elements stay valid and groupUri can work
    // out positions from them. Keep the groups in port order and put every new parameter into one
    // of them.
    static const std::vector<ControlGroup> groups {
        { "width_section", "Width", { Id::width, Id::lowWidth, Id::midWidth, Id::highWidth, Id::xLow, Id::xHigh } },
        { "mono_safe", "Mono Safe", { Id::stereoize, Id::bassMono, Id::bassHz } },
        { "master", "Master", { Id::mono, Id::mix, Id::output, Id::gainMatch, Id::compare } },
    };
    return groups;
}

// Numbered in port order: hosts built on the framework list a plug-in's groups
// in the order of their URIs, and their parameter indices (which their saved
// automation names) must stay the ports' order.
std::string groupUri (const ControlGroup& group)
{
    const auto& groups = controlGroups();
    // The number is the element's position, found from its address, so group must be a reference
    // into controlGroups() and not a copy. The third entry gives :group3:master.
    const auto number = std::to_string (1 + (&group - groups.data()));
    return uri (std::string (pluginUri) + ":group" + number + ":" + group.symbol);
}

const ControlGroup& groupOf (wid::parameters::Id id)
{
    for (const auto& group : controlGroups())
        if (std::find (group.members.begin(), group.members.end(), id) != group.members.end())
            return group;
    jassertfalse; // every parameter belongs to a section
    return controlGroups().back();
}

// Returns one port as a bracketed node with no separator after it; plugin adds the commas. The
// symbol is the parameter's id, and presets uses the same id to say which port a value belongs to.
std::string controlPort (wid::parameters::Id id)
{
    const auto& d = wid::parameters::describe (id);
    std::ostringstream out;
    out << "[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << portOf (id) << " ;\n"
        << "\t\tlv2:symbol " << quoted (std::string (d.id)) << " ;\n"
        << "\t\tlv2:name " << quoted (std::string (d.name)) << " ;\n"
        << "\t\trdfs:comment " << quoted (std::string (d.description)) << " ;\n"
        << "\t\tpg:group " << groupUri (groupOf (id)) << " ;\n"
        << "\t\tlv2:default " << portValue (d, d.defaultValue) << " ;\n"
        << "\t\tlv2:minimum " << portValue (d, d.minimum) << " ;\n"
        << "\t\tlv2:maximum " << portValue (d, d.maximum) << " ;\n";

    // Collected first because the list may be empty: a predicate with no object is not valid
    // Turtle, so the whole line is then left out. Commas go in front of every entry but the first.
    std::vector<std::string> properties;
    if (d.isSwitch())
        properties = { "lv2:toggled", "lv2:integer" };
    else
    {
        if (isInteger (d))
            properties.push_back ("lv2:integer");
        if (d.skew < 1.0f)
            properties.push_back ("pprop:logarithmic");
        // Counts the values, both ends included: 0 to 200 in steps of 1 is 200 intervals and so
        // 201 steps. Switches get no such line.
        out << "\t\tpprop:rangeSteps " << (int) std::lround ((d.maximum - d.minimum) / d.interval) + 1 << " ;\n";
    }
    if (! properties.empty())
    {
        out << "\t\tlv2:portProperty ";
        for (std::size_t i = 0; i < properties.size(); ++i)
            out << (i > 0 ? " , " : "") << properties[i];
        out << " ;\n";
    }
    if (const auto unit = unitOf (d); ! unit.empty())
        out << "\t\tunits:unit " << unit << " ;\n";
    out << "\t]";
    return out.str();
}

// Symbols are numbered by side, giving audio_in_1 for left in and audio_out_2 for right out. The
// group URIs have to match the :input and :output groups that plugin defines further down. LV2
// hosts identify ports by symbol, so renaming one can break saved sessions.
std::string audioPort (std::uint32_t index, bool input, bool left)
{
    const std::string side = left ? "left" : "right";
    std::ostringstream out;
    out << "[\n\t\ta lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
        << "\t\tlv2:index " << index << " ;\n"
        << "\t\tlv2:symbol \"audio_" << (input ? "in_" : "out_") << (left ? 1 : 2) << "\" ;\n"
        << "\t\tlv2:name \"" << (left ? "Left" : "Right") << (input ? " In" : " Out") << "\" ;\n"
        << "\t\trdfs:comment \"" << (left ? "Left" : "Right") << " channel of the stereo "
        << (input ? "input" : "output") << ".\" ;\n"
        << "\t\tpg:group " << uri (std::string (pluginUri) + (input ? ":input" : ":output")) << " ;\n"
        << "\t\tlv2:designation pg:" << side << " ;\n\t]";
    return out.str();
}

// No licence is granted: the plug-in is proprietary, all rights reserved.
std::string licenseUri() { return uri (std::string (pluginUri) + ":license"); }
std::string projectUri() { return uri (std::string (pluginUri) + ":project"); }

// Writes plugin.ttl as one long statement about the plug-in, followed by separate statements for
// what it refers to: port groups, project, licence and user interface. The port list opens with
// the four audio ports, continues with a port per parameter and ends with the latency port, whose
// text also closes the statement with a full stop.
std::string plugin (const std::string& binary)
{
    const std::string self = uri (pluginUri);
    std::ostringstream out;
    out << prefixes << self << "\n"
        << "\ta lv2:Plugin , lv2:SpatialPlugin ;\n"
        << "\tdoap:name \"ZOVRA Width\" ;\n"
        << "\tdoap:shortdesc \"Stereo width per band with a safe mono sum\" ;\n"
        << "\trdfs:comment \"Stereo width for mixing and mastering, in mid/side: the side signal is split into low, "
           "mid and high bands, each with its own width, plus an overall width, stereoize and bass mono. The mid is "
           "never touched, so the mono sum stays exactly what it was.\" ;\n"
        << "\tlv2:project " << projectUri() << " ;\n"
        << "\tdoap:license " << licenseUri() << " ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Organization ;\n\t\tfoaf:name \"ZOVRA\" ;\n"
        << "\t\tfoaf:mbox <mailto:support@zovra.audio> ;\n\t\tfoaf:homepage <https://zovra.audio> ;\n\t] ;\n"
        << "\tlv2:minorVersion 2 ;\n\tlv2:microVersion 0 ;\n"
        << "\tlv2:requiredFeature urid:map ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , opts:options , bufsz:boundedBlockLength , "
           "<http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw> ;\n"
        << "\topts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
        << "\tlv2:extensionData state:interface , <http://harrisonconsoles.com/lv2/inlinedisplay#interface> ;\n"
        << "\tui:ui " << uri (uiUri) << " ;\n"
        << "\tpg:mainInput " << uri (std::string (pluginUri) + ":input") << " ;\n"
        << "\tpg:mainOutput " << uri (std::string (pluginUri) + ":output") << " ;\n"
        << "\tlv2:port " << audioPort (audioInLeft, true, true) << " , " << audioPort (audioInRight, true, false)
        << " , " << audioPort (audioOutLeft, false, true) << " , " << audioPort (audioOutRight, false, false);
    // Every control port follows the audio ports, so it can always start with a comma. The index
    // inside each node comes from portOf, not from i.
    for (std::size_t i = 0; i < wid::parameters::count; ++i)
        out << " , " << controlPort (wid::parameters::idAt (i));
    // Hosts align tracks by the reported latency; it is always none.
    out << " , [\n\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << latencyPort << " ;\n"
        << "\t\tlv2:symbol \"latency\" ;\n\t\tlv2:name \"Latency\" ;\n"
        << "\t\trdfs:comment \"The delay the plug-in adds, in samples: always 0.\" ;\n"
        << "\t\tlv2:designation lv2:latency ;\n"
        << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
        << "\t\tunits:unit units:frame ;\n\t] .\n\n";

    for (const bool input : { true, false })
        out << uri (std::string (pluginUri) + (input ? ":input" : ":output")) << "\n"
            << "\ta pg:" << (input ? "InputGroup" : "OutputGroup") << " , pg:StereoGroup ;\n"
            << "\tlv2:symbol \"" << (input ? "input" : "output") << "\" ;\n"
            << "\trdfs:label \"" << (input ? "Input" : "Output") << "\" .\n\n";
    // Defines the groups that the control ports name in pg:group, with URIs from the same
    // groupUri.
    for (const auto& group : controlGroups())
        out << groupUri (group) << "\n\ta pg:Group ;\n\tlv2:symbol " << quoted (group.symbol) << " ;\n"
            << "\trdfs:label " << quoted (group.label) << " .\n\n";

    out << projectUri() << "\n\ta doap:Project ;\n\tdoap:name \"ZOVRA Width\" ;\n"
        << "\tdoap:homepage <https://zovra.audio> .\n\n"
        << licenseUri() << "\n\trdfs:label \"Proprietary: all rights reserved\" .\n\n";

    // The user interface is in the same binary as the plug-in. It requires instance-access, which
    // hands it the running plug-in instance, so a host has to load both in one process.
    out << uri (uiUri) << "\n"
        << "\ta ui:X11UI ;\n"
        << "\tlv2:binary " << uri (binary) << " ;\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:touch , opts:options , urid:map ;\n"
        << "\tlv2:extensionData ui:idleInterface .\n";
    return out.str();
}

std::string presets (WidthProcessor& processor)
{
    const auto& bank = processor.bank;
    std::ostringstream out;
    out << prefixes;
    for (int index = 0; index < (int) bank.list.size(); ++index)
    {
        // The tree as loading the preset leaves it: its values and the reset of the rest.
        const auto after = bank.stateAfterLoad (processor.apvts.copyState(), index);
        out << presetUri (index) << "\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo " << uri (pluginUri) << " ;\n"
            << "\trdfs:label " << quoted (processor.getProgramName (index).toStdString()) << " ;\n"
            << "\tlv2:port ";
        // Tracks whether a port has been written. Testing i > 0 instead would put a comma at the
        // front of the list whenever the first parameter is a kept one and skipped.
        bool first = true;
        for (std::size_t i = 0; i < wid::parameters::count; ++i)
        {
            const auto& d = wid::parameters::describe (wid::parameters::idAt (i));
            const juce::String id (std::string (d.id));
            if (bank.isKept (id))
                continue; // switches kept across presets stay where the user has them
            // If the tree has no entry for this id, the lookup yields an invalid tree and the
            // parameter's default is used.
            const float value = (float) after.getChildWithProperty ("id", id).getProperty ("value", d.defaultValue);
            out << (first ? "" : " , ") << "[\n\t\tlv2:symbol " << quoted (std::string (d.id)) << " ;\n\t\tpset:value "
                << number (onStep (d, value)) << " ;\n\t]";
            first = false;
        }
        // Stores the index counted from 0, unlike the URI: :preset1 carries the value 0.
        out << " ;\n\tstate:state [\n\t\t" << uri (programKey) << " \"" << index << "\"^^xsd:int ;\n\t] .\n\n";
    }
    return out.str();
}

// Writes the index that LV2 hosts read first: what the bundle contains, which binary holds it and,
// through rdfs:seeAlso, which file has the details. Preset labels appear here as well, so a host
// can list the presets without opening presets.ttl.
std::string manifest (WidthProcessor& processor, const std::string& binary)
{
    std::ostringstream out;
    out << prefixes << uri (pluginUri) << "\n"
        << "\ta lv2:Plugin ;\n\tlv2:binary " << uri (binary) << " ;\n\trdfs:seeAlso <plugin.ttl> .\n\n"
        << uri (uiUri) << "\n"
        << "\ta ui:X11UI ;\n\tlv2:binary " << uri (binary) << " ;\n\trdfs:seeAlso <plugin.ttl> .\n\n";
    for (int index = 0; index < (int) processor.bank.list.size(); ++index)
        out << presetUri (index) << "\n"
            << "\ta pset:Preset ;\n\tlv2:appliesTo " << uri (pluginUri) << " ;\n"
            << "\trdfs:label " << quoted (processor.getProgramName (index).toStdString()) << " ;\n"
            << "\trdfs:seeAlso <presets.ttl> .\n\n";
    return out.str();
}

// A file name as a relative URI: spaces and the like escaped.
std::string relativeUri (const std::string& name)
{
    std::string out;
    // Unsigned, because a negative char is not allowed in isalnum and would print as more than two
    // hex digits. Each byte is escaped by itself: a space becomes %20 and a two-byte UTF-8 letter
    // two escapes. A slash is escaped too, so this takes a file name, not a path.
    for (const unsigned char c : name)
    {
        if (std::isalnum (c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += (char) c;
        else
        {
            // Holds the percent sign, two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf (escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}
} // namespace

std::map<std::string, std::string> bundleFiles (WidthProcessor& processor, const std::string& binaryName)
{
    const auto binary = relativeUri (binaryName);
    // The second and third names must match the rdfs:seeAlso links written by manifest, or hosts
    // will not find those files.
    return { { "manifest.ttl", manifest (processor, binary) },
             { "plugin.ttl", plugin (binary) },
             { "presets.ttl", presets (processor) } };
}
} // namespace lv2::turtle
