/*
 * Turns the words of the command line into an Arguments value, or throws a Failure at the first
 * thing it cannot accept. parseArguments picks the command and passes the remaining words to
 * parseRender or parseAnalyze. Both use walk, which collects file names and gives options to a
 * callback that may take its value from the same Words cursor. The number of files is checked
 * after the whole line has been walked, so a bad option is reported before a missing file name.
 */
#include "Arguments.h"

#include <utility>

namespace cli
{
void fail (const juce::String& message) { throw Failure (message.toStdString()); }

namespace
{
// Walks the words after the command; options may sit before, between or after
// the file names, and take their value as the next word or after '='.
class Words
{
public:
    Words (const juce::StringArray& a, int first) : args (a), index (first) {}

    bool done() const { return index >= args.size(); }
    // Does not check the end itself; walk and valueFor test done() first.
    juce::String next() { return args[index++]; }

    // Empties inlineValue when it uses it. Otherwise the next word is taken whatever it starts
    // with, so "--block -5" gets as far as parseBlockSize and is refused there.
    juce::String valueFor (const juce::String& option, juce::String& inlineValue)
    {
        if (inlineValue.isNotEmpty())
            return std::exchange (inlineValue, {});
        if (done())
            fail (option + " needs a value");
        return next();
    }

private:
    // Held by reference, so the list must outlive the cursor. A copy of Words shares the list but
    // advances on its own.
    const juce::StringArray& args;
    int index;
};

int parseBlockSize (const juce::String& text)
{
    const auto trimmed = text.trim();
    // The limit of nine digits comes before the conversion, so the number always fits an int. The
    // empty test is needed because containsOnly accepts an empty string.
    if (! trimmed.containsOnly ("0123456789") || trimmed.isEmpty() || trimmed.length() > 9
        || trimmed.getIntValue() < minBlockSize || trimmed.getIntValue() > maxBlockSize)
        fail ("--block takes a whole number of samples from " + juce::String (minBlockSize) + " to "
              + juce::String (maxBlockSize) + ", not '" + text + "'");
    return trimmed.getIntValue();
}

Setting parseSetting (const juce::String& text)
{
    const int equals = text.indexOfChar ('=');
    // Refuses a missing '=' (-1), an empty id (0) and an empty value (last position). In
    // "width=150" it is at 5.
    if (equals <= 0 || equals == text.length() - 1)
        fail ("--set takes id=value (for example width=150), not '" + text + "'");
    // Only the shape is checked here; whether the id exists and the value fits is decided in
    // applySetting.
    return { text.substring (0, equals).trim(), text.substring (equals + 1).trim() };
}

void splitOption (const juce::String& word, juce::String& name, juce::String& inlineValue)
{
    const int equals = word.indexOfChar ('=');
    // Splits at the first '=' only, so "--set=width=150" gives the name "--set" and the value
    // "width=150", which parseSetting then splits again.
    name = equals > 0 ? word.substring (0, equals) : word;
    inlineValue = equals > 0 ? word.substring (equals + 1) : juce::String();
}

// A lone "-" counts as a file name.
bool isOption (const juce::String& word) { return word.startsWith ("-") && word != "-"; }

// Collects the file names and hands each option, split at '=', to the caller.
template <typename OnOption>
juce::StringArray walk (Words& words, OnOption&& onOption)
{
    juce::StringArray files;
    while (! words.done())
    {
        const auto word = words.next();
        if (! isOption (word))
        {
            files.add (word);
            continue;
        }
        juce::String name, inlineValue;
        splitOption (word, name, inlineValue);
        // The callback must advance this same cursor when it takes a value, or the value would
        // come round again as a file name.
        onOption (name, inlineValue);
    }
    return files;
}

void expectFiles (const juce::StringArray& files, int least, int most, const char* usage)
{
    if (files.size() < least || files.size() > most)
        fail (juce::String ("expected ") + usage);
}

RenderOptions parseRender (Words words, const juce::File& cwd)
{
    RenderOptions options;
    bool presetSeen = false;
    const auto files = walk (words, [&] (const juce::String& name, juce::String& inlineValue) {
        if (name == "--preset")
        {
            // A second --preset is refused, while --set adds up and the last --block wins.
            if (presetSeen)
                fail ("--preset given twice");
            presetSeen = true;
            options.preset = words.valueFor (name, inlineValue);
            if (options.preset.trim().isEmpty())
                fail ("--preset needs a name or an index");
        }
        else if (name == "--set")
            options.settings.push_back (parseSetting (words.valueFor (name, inlineValue)));
        else if (name == "--block")
            options.blockSize = parseBlockSize (words.valueFor (name, inlineValue));
        else
            fail ("unknown option '" + name + "' for render (see zovra-width --help)");
    });
    expectFiles (files, 2, 2, "render IN OUT [--preset NAME|INDEX] [--set id=value ...] [--block N]");
    options.input = cwd.getChildFile (files[0]);
    options.output = cwd.getChildFile (files[1]);
    return options;
}

AnalyzeOptions parseAnalyze (Words words, const juce::File& cwd)
{
    AnalyzeOptions options;
    const auto files = walk (words, [&] (const juce::String& name, juce::String& inlineValue) {
        // The switch takes no value, so "--json=x" falls through to the unknown option failure.
        if (name == "--json" && inlineValue.isEmpty())
            options.json = true;
        else if (name == "--plot")
            options.plot = cwd.getChildFile (words.valueFor (name, inlineValue));
        else
            fail ("unknown option '" + name + "' for analyze (see zovra-width --help)");
    });
    expectFiles (files, 1, 2, "analyze IN [PROCESSED] [--json] [--plot FILE.png]");
    options.input = cwd.getChildFile (files[0]);
    // With one file, processed stays juce::File(), which analyze reads as nothing to compare.
    if (files.size() == 2)
        options.processed = cwd.getChildFile (files[1]);
    return options;
}
} // namespace

Arguments parseArguments (const juce::StringArray& args, const juce::File& workingDirectory)
{
    Arguments result;
    if (args.isEmpty())
        fail ("no command given (see zovra-width --help)");

    const auto& command = args[0];
    // Help is looked for among all the words before a command is parsed, so "render --help" does
    // not fail for want of file names.
    if (command == "help" || args.contains ("--help") || args.contains ("-h"))
        result.command = Command::help;
    else if (command == "--version" || command == "version")
        result.command = Command::version;
    else if (command == "render")
    {
        result.command = Command::render;
        // Starting at 1 skips the command word itself.
        result.render = parseRender ({ args, 1 }, workingDirectory);
    }
    else if (command == "analyze" || command == "analyse")
    {
        result.command = Command::analyze;
        result.analyze = parseAnalyze ({ args, 1 }, workingDirectory);
    }
    else
        fail ("unknown command '" + command + "' (see zovra-width --help)");
    return result;
}
} // namespace cli
