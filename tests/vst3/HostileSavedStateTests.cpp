// Projects whose saved state carries crafted private data behind the plug-in's settings, restored
// through the VST3 interfaces: the host must neither crash nor hang, and every setting comes back.
#include "BundleUnderTest.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

using namespace vst3check;
using Bytes = std::vector<std::uint8_t>;

namespace
{
constexpr int ownParameters = 67;
constexpr int keyswitchSection = 1;
constexpr int indicatorActive = 60;
const std::string marker = "JUCEPrivateData";

// The pieces of JUCE's binary tree format: a text with its terminating zero, and a count as a
// length byte followed by that many little-endian bytes.
void text (Bytes& out, const std::string& s)
{
    out.insert (out.end(), s.begin(), s.end());
    out.push_back (0);
}

void count (Bytes& out, std::uint32_t n)
{
    Bytes digits;
    for (; n > 0; n >>= 8)
        digits.push_back ((std::uint8_t) n);
    out.push_back ((std::uint8_t) digits.size());
    out.insert (out.end(), digits.begin(), digits.end());
}

constexpr std::uint8_t boolTrue = 2, boolFalse = 3, binary = 8;

// A saved state split into the plug-in's own bytes and the tree of the wrapper's private data.
struct SavedState
{
    Bytes settings, tree;

    static SavedState of (const Bytes& state)
    {
        const auto fixed = marker.size() + 8;
        std::uint64_t size = 0;
        for (int i = 7; i >= 0; --i)
            size = size << 8 | state[state.size() - fixed + (size_t) i];
        const auto treeStart = state.size() - fixed - (size_t) size;
        return { Bytes (state.begin(), state.begin() + (std::ptrdiff_t) (treeStart - 8)),
                 Bytes (state.begin() + (std::ptrdiff_t) treeStart, state.end() - (std::ptrdiff_t) fixed) };
    }

    // The settings, eight zero bytes, the tree, its size and the marker: the layout the wrapper writes.
    Bytes with (const Bytes& privateTree) const
    {
        Bytes out = settings;
        out.insert (out.end(), 8, 0);
        out.insert (out.end(), privateTree.begin(), privateTree.end());
        for (int i = 0; i < 8; ++i)
            out.push_back ((std::uint8_t) ((std::uint64_t) privateTree.size() >> (8 * i)));
        out.insert (out.end(), marker.begin(), marker.end());
        return out;
    }
};

Bytes header (std::uint32_t properties)
{
    Bytes t;
    text (t, marker);
    count (t, properties);
    return t;
}

Bytes deepNesting (int levels)
{
    auto t = header (0);
    count (t, 1);
    for (int i = 0; i < levels; ++i)
    {
        text (t, "a");
        count (t, 0);
        count (t, i + 1 < levels ? 1 : 0);
    }
    return t;
}

Bytes hugeChildCount()
{
    auto t = header (0);
    count (t, 0x50000000);
    text (t, "a");
    count (t, 0);
    count (t, 0);
    return t;
}

Bytes hugeBinaryProperty()
{
    auto t = header (1);
    text (t, "Bypass");
    count (t, 0x7fffffff);
    t.push_back (binary);
    t.insert (t.end(), 64, 0x55);
    count (t, 0);
    return t;
}

Bytes hugePropertyCount()
{
    auto t = header (0x7fffffff);
    text (t, "Bypass");
    count (t, 1);
    t.push_back (boolFalse);
    count (t, 0);
    return t;
}

// The bypass tree as the wrapper writes it, with a second property after the first.
Bytes bypassTreeWithASecondProperty()
{
    auto t = header (2);
    text (t, "Bypass");
    count (t, 1);
    t.push_back (boolFalse);
    text (t, "Extra");
    count (t, 1);
    t.push_back (boolTrue);
    count (t, 0);
    return t;
}

Bytes randomBytes (std::size_t size)
{
    std::mt19937 noise (185);
    Bytes b (size);
    for (auto& x : b)
        x = (std::uint8_t) noise();
    return b;
}

struct Case
{
    const char* name;
    std::function<Bytes (const SavedState& off, const SavedState& on)> tree;
    bool restoresBypassOff;   // else the host bypass keeps the value it had (on)
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all {
        { "intact, host bypass off", [] (const SavedState& off, const SavedState&) { return off.tree; }, true },
        { "intact, host bypass on", [] (const SavedState&, const SavedState& on) { return on.tree; }, false },
        { "no private data", [] (const SavedState&, const SavedState&) { return Bytes {}; }, false },
        { "nesting 100000 levels deep", [] (const SavedState&, const SavedState&) { return deepNesting (100000); }, false },
        { "child count 0x50000000", [] (const SavedState&, const SavedState&) { return hugeChildCount(); }, false },
        { "binary property of 2^31 - 2 bytes", [] (const SavedState&, const SavedState&) { return hugeBinaryProperty(); }, false },
        { "property count 2^31 - 1", [] (const SavedState&, const SavedState&) { return hugePropertyCount(); }, false },
        { "random bytes of the bypass tree's size", [] (const SavedState& off, const SavedState&) { return randomBytes (off.tree.size()); }, false },
        { "the bypass tree, off, with a second property", [] (const SavedState&, const SavedState&) { return bypassTreeWithASecondProperty(); }, false },
    };
    return all;
}

// Sets every setting a state holds away from its default (the two that a state does not restore
// keep theirs), and the host bypass as asked; the host delivers the changes with a block.
void changeEverySetting (PluginInstance& plugin, ProcessBlock& block, bool bypass)
{
    block.parameters.clear();
    for (int32 i = 0; i < ownParameters; ++i)
    {
        Vst::ParameterInfo info {};
        plugin.controller->getParameterInfo (i, info);
        if (i == keyswitchSection || i == indicatorActive)
            continue;
        const auto value = info.stepCount == 1 ? 1.0 - info.defaultNormalizedValue
                                               : std::fmod (info.defaultNormalizedValue + 0.37 + 0.005 * i, 1.0);
        block.parameters.add (info.id, 0, value);
    }
    block.parameters.add (plugin.bypassParameter(), 0, bypass ? 1.0 : 0.0);
    block.run (*plugin.processor);
    block.parameters.clear();
}

void setBypass (PluginInstance& plugin, ProcessBlock& block, bool bypass)
{
    block.parameters.clear();
    block.parameters.add (plugin.bypassParameter(), 0, bypass ? 1.0 : 0.0);
    block.run (*plugin.processor);
    block.parameters.clear();
}

// The address space this process uses now, from the kernel's account of it.
rlim_t addressSpaceInUse()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmSize:", 0) == 0)
            return (rlim_t) std::stoull (line.substr (7)) * 1024;
    return 0;
}

// One case, in a process of its own: the restore runs with at most 1 GB more address space than
// the loaded plug-in already uses, so that a huge allocation fails instead of succeeding lazily.
void restoreOneCase (const Case& c)
{
    const auto& module = loadedModule();
    ASSERT_NE (module.factory(), nullptr) << module.error();

    PluginInstance source (module);
    ASSERT_TRUE (source.valid());
    ASSERT_TRUE (source.start (512, 48000.0));
    ProcessBlock block (512, 48000.0);
    changeEverySetting (source, block, false);
    const auto off = SavedState::of (source.state());
    setBypass (source, block, true);
    const auto on = SavedState::of (source.state());
    ASSERT_EQ (off.settings, on.settings);
    ASSERT_NE (off.tree, on.tree);

    PluginInstance target (module);
    ASSERT_TRUE (target.valid());
    ASSERT_TRUE (target.start (512, 48000.0));
    ProcessBlock targetBlock (512, 48000.0);
    setBypass (target, targetBlock, true);

    rlimit limit {};
    getrlimit (RLIMIT_AS, &limit);
    const auto unlimited = limit;
    limit.rlim_cur = std::min (limit.rlim_max, addressSpaceInUse() + ((rlim_t) 1 << 30));
    setrlimit (RLIMIT_AS, &limit);
    alarm (20);
    target.restore (off.with (c.tree (off, on)));
    alarm (0);
    setrlimit (RLIMIT_AS, &unlimited);

    EXPECT_EQ (target.state(), (c.restoresBypassOff ? off : on).with ((c.restoresBypassOff ? off : on).tree));
    EXPECT_EQ (targetBlock.run (*target.processor), kResultOk);
}

std::string howItEnded (int status)
{
    if (WIFSIGNALED (status))
        return std::string ("killed by ") + strsignal (WTERMSIG (status));
    if (WIFEXITED (status) && WEXITSTATUS (status) != 0)
        return "a check failed (exit status " + std::to_string (WEXITSTATUS (status)) + ")";
    return {};
}
} // namespace

TEST (HostileSavedStates, NeitherCrashNorHangNorChangeTheSettingsOrTheHostBypass)
{
    const auto testName = std::string ("HostileSavedStates.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (const char* which = std::getenv ("TONIVAR_HOSTILE_CASE"))
    {
        restoreOneCase (cases().at ((size_t) std::atoi (which)));
        return;
    }

    // Each case runs in a fresh copy of this program, so that a crash ends that copy only.
    for (size_t i = 0; i < cases().size(); ++i)
    {
        SCOPED_TRACE (cases()[i].name);
        const auto child = fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            setenv ("TONIVAR_HOSTILE_CASE", std::to_string (i).c_str(), 1);
            const auto filter = "--gtest_filter=" + testName;
            execl ("/proc/self/exe", "tonivar_vst3_tests", filter.c_str(), "--gtest_brief=1", (char*) nullptr);
            _exit (127);
        }
        int status = 0;
        waitpid (child, &status, 0);
        EXPECT_EQ (howItEnded (status), "");
    }
}
