// The plug-in window through VST3 hosting, as a DAW meets it: creating an instance, opening its
// window the first time in a process (the artwork decoded) and opening it again (the artwork
// cached). An open counts until the plug-in's window is attached to the host's window on the
// desktop; closing is not timed. Times are wall-clock; the CPU column (and the first open's
// cpu_ms counter) is the CPU time of the whole process, all threads, which a busy machine
// inflates far less.
//
//   xvfb-run -a build/bench/tonivar_editor_bench [--bundle PATH]
#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <dlfcn.h>
#include <iostream>

namespace
{
juce::File bundle;

using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// A host scans a bundle once and creates every later instance from what the scan found.
std::unique_ptr<juce::AudioPluginInstance> instantiate()
{
    static juce::VST3PluginFormat format;
    static const auto description = []
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());
        if (found.isEmpty())
        {
            std::cerr << "not a loadable VST3 plug-in: " << bundle.getFullPathName() << "\n";
            std::exit (2);
        }
        return *found[0];
    }();

    juce::String error;
    auto plugin = format.createInstanceFromDescription (description, 48000.0, 512, error);
    if (plugin == nullptr)
    {
        std::cerr << "the plug-in could not be instantiated: " << error << "\n";
        std::exit (2);
    }
    return plugin;
}

double processCpuMilliseconds()
{
    return 1000.0 * (double) std::clock() / CLOCKS_PER_SEC;
}

// Opens the window and returns the time it took; the window is closed again afterwards.
double openAndClose (juce::AudioPluginInstance& plugin, double* cpuMilliseconds = nullptr)
{
    const auto start = Clock::now();
    const double cpuStart = processCpuMilliseconds();
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    editor->addToDesktop (0);
    editor->setVisible (true);
    const double elapsed = millisecondsSince (start);
    if (cpuMilliseconds != nullptr)
        *cpuMilliseconds = processCpuMilliseconds() - cpuStart;

    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    plugin.editorBeingDeleted (editor.get());
    editor.reset();
    return elapsed;
}

// Argument 0: the first instance in the process, which also starts the plug-in's message thread
// and its connection to the display; 1: another instance beside one that exists.
void Instantiate (benchmark::State& state)
{
    instantiate();   // the module loaded once, as a host keeps it
    auto existing = state.range (0) == 1 ? instantiate() : nullptr;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto plugin = instantiate();
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
        plugin.reset();
    }
}

// Each first open in a fresh process: nothing of the plug-in is decoded or cached yet.
void FirstOpen (benchmark::State& state)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    double cpu = 0.0;
    for (auto _ : state)
    {
        juce::ChildProcess child;
        if (! child.start (juce::StringArray { self, "--first-open", bundle.getFullPathName() }))
        {
            state.SkipWithError ("cannot start the measuring process");
            break;
        }
        const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", {});
        const double ms = output[0].getDoubleValue();
        if (child.getExitCode() != 0 || ms <= 0.0)
        {
            state.SkipWithError (("the measuring process failed: " + output.joinIntoString (" ")).toRawUTF8());
            break;
        }
        state.SetIterationTime (ms / 1000.0);
        cpu += output[1].getDoubleValue();
    }
    state.counters["cpu_ms"] = benchmark::Counter (cpu, benchmark::Counter::kAvgIterations);
}

void Reopen (benchmark::State& state)
{
    auto plugin = instantiate();
    openAndClose (*plugin);
    for (auto _ : state)
        state.SetIterationTime (openAndClose (*plugin) / 1000.0);
}

// Half a second of the host's message loop with the window open and nothing changing (argument
// 1) beside the same without a window (0): the CPU column is what the open window costs, its
// refresh poll included.
void IdleHalfSecond (benchmark::State& state)
{
    auto plugin = instantiate();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (state.range (0) == 1)
    {
        editor.reset (plugin->createEditorIfNeeded());
        editor->addToDesktop (0);
        editor->setVisible (true);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);   // drawn once
    for (auto _ : state)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    if (editor != nullptr)
        plugin->editorBeingDeleted (editor.get());
}

BENCHMARK (Instantiate)->Arg (0)->Arg (1)->UseManualTime()->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK (FirstOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (Reopen)->UseManualTime()->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond)->Iterations (50);
BENCHMARK (IdleHalfSecond)->Arg (0)->Arg (1)->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond)->Iterations (4);

// Windows on a bare X server (no window manager) raise X errors that only applications forgive.
void tolerateXErrors()
{
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* set = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
} // namespace

int main (int argc, char** argv)
{
    tolerateXErrors();
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc == 3 && juce::String (argv[1]) == "--first-open")
    {
        bundle = juce::File (argv[2]);
        auto plugin = instantiate();
        double cpu = 0.0;
        const double wall = openAndClose (*plugin, &cpu);
        std::cout << wall << " " << cpu << "\n";
        return 0;
    }

    bundle = juce::File (TONIVAR_BUILT_BUNDLE);
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--bundle")
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
