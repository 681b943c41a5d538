// tonivar snapshot as a user runs it: a PNG of the window for the settings given, and bad input
// refused with exit status 2, one line naming the problem and nothing written.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace
{
// Wraps a word in single quotes for the shell, turning each quote inside into '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
juce::String quoted (const juce::String& s)
{
    return "'" + s.replace ("'", "'\\''") + "'";
}

struct Run
{
    // Stays -1 when the shell did not exit normally, which fails every status check below.
    int status = -1;
    juce::String out, err;
};

// Builds one shell line. The environment text goes first so that a prefix such as env -u DISPLAY
// runs the tool; the tool and bundle paths come from variables that the test main sets.
Run snapshot (const juce::StringArray& args, const juce::File& scratch, const juce::String& environment = {})
{
    const auto out = scratch.getChildFile ("stdout.txt"), err = scratch.getChildFile ("stderr.txt");
    juce::String command = environment + " " + quoted (juce::SystemStats::getEnvironmentVariable ("TONIVAR_TOOL", {}))
                         + " snapshot --bundle " + quoted (juce::SystemStats::getEnvironmentVariable ("TONIVAR_BUNDLE", {}));
    for (const auto& a : args)
        command << " " << quoted (a);
    // Standard output and error go to separate files in the scratch folder, so they can be checked
    // apart. Each run overwrites the same two files.
    command << " >" << quoted (out.getFullPathName()) << " 2>" << quoted (err.getFullPathName());
    const int raw = std::system (command.toRawUTF8());
    // Decodes the wait status that std::system returns into the tool's own exit code.
    return { WIFEXITED (raw) ? WEXITSTATUS (raw) : -1, out.loadFileAsString(), err.loadFileAsString() };
}

// The pixels of the two pictures that differ, counted inside and outside one area.
std::pair<int, int> differences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int inside = 0, outside = 0;
    // Walks a's size only, so callers must first check that both pictures are the same size.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++(area.contains (x, y) ? inside : outside);
    return { inside, outside };
}
} // namespace

TEST (SnapshotCommand, WritesTheWindowForTheSettingsGiven)
{
    const juce::TemporaryFile folder;
    const auto scratch = folder.getFile();
    ASSERT_TRUE (scratch.createDirectory());

    // The second picture's folder does not exist yet, so this run must create it for the load
    // below to succeed.
    const auto defaults = scratch.getChildFile ("defaults.png"), lowKey = scratch.getChildFile ("pictures/low-key.png");
    auto r = snapshot ({ "--out", defaults.getFullPathName() }, scratch);
    ASSERT_EQ (r.status, 0) << r.err;
    EXPECT_TRUE (r.out.contains ("744 x 240")) << r.out;

    // 36 is the key number of C1, up from the default C-2.
    r = snapshot ({ "--out", lowKey.getFullPathName(), "--param", "midichlowrangebox1=36" }, scratch);
    ASSERT_EQ (r.status, 0) << r.err;

    const auto a = juce::ImageFileFormat::loadFrom (defaults), b = juce::ImageFileFormat::loadFrom (lowKey);
    ASSERT_EQ (a.getBounds(), juce::Rectangle<int> (744, 240));
    ASSERT_EQ (b.getBounds(), a.getBounds());
    // Only channel 1's low-key box changed, from C-2 to C1.
    const auto [inside, outside] = differences (a, b, { 185, 72, 36, 17 });
    EXPECT_GT (inside, 10);
    EXPECT_EQ (outside, 0);
}

TEST (SnapshotCommand, BadInputStopsWithOneLineAndWritesNothing)
{
    const juce::TemporaryFile folder;
    const auto scratch = folder.getFile();
    ASSERT_TRUE (scratch.createDirectory());
    const auto target = scratch.getChildFile ("window.png");
    // Text, not saved state, for the --load-state case.
    scratch.getChildFile ("not-a-state.bin").replaceWithText ("hello");

    // environment is put before the command, and says is a part that the error line must contain.
    struct Case { const char* what; juce::StringArray args; juce::String environment; const char* says; };
    const Case cases[] = {
        { "no output named", {}, {}, "--out" },
        { "not a PNG", { "--out", scratch.getChildFile ("window.jpg").getFullPathName() }, {}, "PNG" },
        { "unknown parameter", { "--out", target.getFullPathName(), "--param", "loudness=3" }, {}, "unknown parameter" },
        { "value out of range", { "--out", target.getFullPathName(), "--param", "emotionstrength=50" }, {}, "emotionstrength" },
        { "not a saved state", { "--out", target.getFullPathName(), "--load-state", scratch.getChildFile ("not-a-state.bin").getFullPathName() }, {}, "state" },
        { "no display", { "--out", target.getFullPathName() }, "env -u DISPLAY", "xvfb-run" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = snapshot (c.args, scratch, c.environment);
        EXPECT_EQ (r.status, 2);
        EXPECT_TRUE (r.err.startsWith ("tonivar: ")) << r.err;
        EXPECT_TRUE (r.err.contains (c.says)) << r.err;
        // The trim drops the final newline, so exactly one line leaves no newline inside.
        EXPECT_EQ (r.err.trim().indexOfChar ('\n'), -1) << r.err;
        EXPECT_FALSE (target.exists());
        // Also covers the refused .jpg target of the PNG case.
        EXPECT_FALSE (scratch.getChildFile ("window.jpg").exists());
    }
}
