/*
 * Launches the command-line program in a child process, collects its exit status and output, and
 * makes and reads back the files the tests compare. run() prepares the arguments, then either
 * forks with both outputs sent to temporary files or goes through runOnTerminal(), which reads a
 * pseudo-terminal until the child is done. Both routes end in execute() in the child and
 * exitCodeOf() in the parent. A failed fork, or audio that cannot be written or read, is recorded
 * as a test failure at the point where it happens.
 */
#include "CliRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#if defined(__APPLE__)
 #include <util.h>
#else
 #include <pty.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace clitest
{
namespace
{
std::string slurp (const juce::File& file) { return file.loadFileAsString().toStdString(); }

// The command line, built before forking: the child only calls what is safe there.
struct CommandLine
{
    // The pointers refer into the strings of words, so they are taken only after the program path
    // has been inserted and nothing may be added to words later. Copying the object would leave
    // the copy pointing at the first one's strings.
    explicit CommandLine (const std::vector<std::string>& args) : words (args)
    {
        words.insert (words.begin(), ZOVRA_CLI_PATH);
        for (auto& word : words)
            argv.push_back (word.data());
        // execv finds the end of the list by this null pointer.
        argv.push_back (nullptr);
    }

    std::vector<std::string> words;
    std::vector<char*> argv;
};

// Runs only in the child. It returns to nobody: if the folder cannot be entered or the program
// cannot be started, the child ends with status 127. _exit skips the exit handlers and buffered
// output inherited from the test process.
[[noreturn]] void execute (const char* folder, const CommandLine& command)
{
    if (chdir (folder) == 0)
        execv (command.argv[0], command.argv.data());
    _exit (127);
}

int exitCodeOf (pid_t child)
{
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is repeated.
    while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    // A child killed by a signal is reported as a shell would do it: signal 11 gives 139.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

Result runOnTerminal (const juce::File& folder, const std::vector<std::string>& args)
{
    const CommandLine command (args);
    const auto folderPath = folder.getFullPathName().toStdString();
    int master = -1;
    const pid_t child = forkpty (&master, nullptr, nullptr, nullptr);
    if (child == 0)
        execute (folderPath.c_str(), command);
    if (child < 0)
    {
        ADD_FAILURE() << "forkpty failed";
        return {};
    }

    Result result;
    char chunk[4096];
    for (;;)
    {
        // The output is drained before the child is waited for; waiting first could hang both once
        // the terminal's buffer is full.
        const auto got = read (master, chunk, sizeof (chunk));
        if (got > 0)
            result.err.append (chunk, (size_t) got);
        else if (got < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the child has closed its side
    }
    close (master);
    result.exitCode = exitCodeOf (child);
    return result;
}
} // namespace

Result run (const juce::File& folder, const std::vector<std::string>& args, bool onTerminal)
{
    if (onTerminal)
        return runOnTerminal (folder, args);

    // Captured outside the folder, whose contents the tests compare.
    const juce::TemporaryFile outFile (".out"), errFile (".err");
    const auto outPath = outFile.getFile().getFullPathName().toStdString();
    const auto errPath = errFile.getFile().getFullPathName().toStdString();
    const auto folderPath = folder.getFullPathName().toStdString();
    const CommandLine command (args);
    // The child leaves only through exec or _exit, so its copies of the temporary file objects are
    // never destroyed, which would delete the files the parent is about to read.
    const pid_t child = fork();
    if (child == 0)
    {
        const int out = open (outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2 (out, STDOUT_FILENO) < 0 || dup2 (err, STDERR_FILENO) < 0)
            _exit (127);
        execute (folderPath.c_str(), command);
    }
    if (child < 0)
    {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    Result result;
    result.exitCode = exitCodeOf (child);
    // Read only after the child has been reaped, when its output is complete.
    result.out = slurp (outFile.getFile());
    result.err = slurp (errFile.getFile());
    return result;
}

// The process id in the name: ctest runs test processes side by side, and two
// could otherwise pick the same free name before either creates it.
Scratch::Scratch()
    : dir (juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getNonexistentChildFile ("zovra-cli-test-" + juce::String ((int) getpid()), {}, false))
{
    dir.createDirectory();
}

Scratch::~Scratch() { dir.deleteRecursively(); }

// Contents as strings: the framework's memory block copies an empty block
// through memcpy with a null pointer.
std::map<juce::String, std::string> Scratch::snapshot() const
{
    std::map<juce::String, std::string> files;
    for (const auto& entry : juce::RangedDirectoryIterator (dir, true, "*", juce::File::findFilesAndDirectories))
    {
        juce::MemoryBlock data;
        entry.getFile().loadFileAsData (data);
        // The entry is made before the size is looked at, so an empty file is listed with an empty
        // string. Folders are listed too, so a newly made one changes the snapshot.
        auto& contents = files[entry.getFile().getRelativePathFrom (dir)];
        if (data.getSize() > 0)
            contents.assign (static_cast<const char*> (data.getData()), data.getSize());
    }
    return files;
}

// The assertions here leave only this function, so a caller carries on after a failure unless it
// checks for one.
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr) << file.getFileName();
    // The framework's file output stream continues at the end of an existing file, so the old one
    // is removed first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr) << file.getFileName() << " " << bits << " bit";
    // The writer owns the stream once it has been created. Until then the smart pointer keeps it,
    // so a refused format does not leak it.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// On failure the returned audio has no samples and a rate of 0, and the test goes on.
Audio readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    Audio audio;
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return audio;
    }
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true);
    audio.rate = reader->sampleRate;
    audio.bits = (int) reader->bitsPerSample;
    audio.floating = reader->usesFloatingPointData;
    audio.format = reader->getFormatName();
    return audio;
}

// Valid JSON whose top level is not an object fails the test as well, since the reports are read
// by key.
juce::var parseJson (const std::string& text)
{
    juce::var parsed;
    const auto result = juce::JSON::parse (juce::String::fromUTF8 (text.c_str()), parsed);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage() << "\n" << text;
    EXPECT_TRUE (parsed.isObject()) << text;
    return parsed;
}

// The difference is taken in double precision, and a length of 0 gives 0.
double maxDifference (const float* a, const float* b, int n)
{
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::max (worst, std::abs ((double) a[i] - (double) b[i]));
    return worst;
}
} // namespace clitest
