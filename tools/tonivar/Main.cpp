// tonivar: the command line of Belmara Tonivar. It loads the built VST3 bundle exactly as a DAW
// does and works with it:
//   tonivar describe [--bundle PATH]
//   tonivar render INPUT.mid [--out DIR] [--midi FILE] [--wav FILE] [--plot FILE.svg]
//                  [--param ID=VALUE ...] [--load-state FILE] [--save-state FILE]
//                  [--rate HZ] [--block SAMPLES] [--bundle PATH]
#include "HostedRender.h"
#include "PluginDescription.h"

#include "Instrument.h"
#include "MidiFile.h"
#include "NoteTable.h"
#include "OutputFiles.h"
#include "PianoRoll.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <unistd.h>

namespace
{
const char* const usageText =
    "usage: tonivar describe [--bundle PATH]\n"
    "       tonivar render INPUT.mid [--out DIR] [--midi FILE.mid] [--wav FILE.wav] [--plot FILE.svg]\n"
    "                      [--param ID=VALUE]... [--load-state FILE] [--save-state FILE]\n"
    "                      [--rate HZ] [--block SAMPLES] [--bundle PATH]\n";

// A failure of the command: one line on standard error, exit status 2.
struct Failure
{
    juce::String message;
};

[[noreturn]] void fail (const juce::String& message)
{
    throw Failure { message };
}

juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

struct RenderOptions
{
    juce::File input;
    juce::File midiOut, wavOut, plotOut, stateIn, stateOut;
    juce::File bundle = defaultBundlePath();
    juce::StringPairArray parameters;
    juce::StringArray parameterOrder;
    double sampleRate = 48000.0;
    int blockSize = 512;
};

double numberOption (const juce::String& name, const juce::String& text, double lowest, double highest)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.") || t.getDoubleValue() < lowest || t.getDoubleValue() > highest)
        fail (name + ": \"" + text + "\" is not a number from " + juce::String (lowest) + " to " + juce::String (highest));
    return t.getDoubleValue();
}

RenderOptions parseRender (const juce::StringArray& args)
{
    RenderOptions o;
    juce::File outFolder;
    for (int i = 1; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto value = [&]() -> juce::String {
            if (i + 1 >= args.size())
                fail (a + " needs a value");
            return args[++i];
        };
        if (a == "--out")
            outFolder = fileArgument (value());
        else if (a == "--midi")
            o.midiOut = fileArgument (value());
        else if (a == "--wav")
            o.wavOut = fileArgument (value());
        else if (a == "--plot")
            o.plotOut = fileArgument (value());
        else if (a == "--load-state")
            o.stateIn = fileArgument (value());
        else if (a == "--save-state")
            o.stateOut = fileArgument (value());
        else if (a == "--bundle")
            o.bundle = fileArgument (value());
        else if (a == "--rate")
            o.sampleRate = numberOption (a, value(), 8000.0, 384000.0);
        else if (a == "--block")
            o.blockSize = (int) numberOption (a, value(), 1.0, 65536.0);
        else if (a == "--param")
        {
            const auto p = value();
            if (! p.containsChar ('='))
                fail ("--param wants ID=VALUE, not \"" + p + "\"");
            const auto id = p.upToFirstOccurrenceOf ("=", false, false).trim();
            o.parameters.set (id, p.fromFirstOccurrenceOf ("=", false, false));
            o.parameterOrder.addIfNotAlreadyThere (id);
        }
        else if (a.startsWith ("-"))
            fail ("unknown option " + a);
        else if (o.input == juce::File())
            o.input = fileArgument (a);
        else
            fail ("more than one input file: " + a);
    }
    if (o.input == juce::File())
        fail ("no input MIDI file");
    if (o.blockSize != (int) std::floor (o.blockSize))
        fail ("--block must be a whole number");

    if (outFolder != juce::File())
    {
        const auto stem = o.input.getFileNameWithoutExtension();
        if (o.midiOut == juce::File())
            o.midiOut = outFolder.getChildFile (stem + "-tuned.mid");
        if (o.wavOut == juce::File())
            o.wavOut = outFolder.getChildFile (stem + "-tuned.wav");
        if (o.plotOut == juce::File())
            o.plotOut = outFolder.getChildFile (stem + ".svg");
    }
    if (o.plotOut != juce::File() && ! o.plotOut.hasFileExtension ("svg"))
        fail ("--plot writes SVG: name the file .svg");
    return o;
}

// The equal-tempered companion of a tuned WAV file: "x-tuned.wav" -> "x-equal.wav", else
// "x.wav" -> "x-equal.wav".
juce::File equalTemperedCompanion (const juce::File& tuned)
{
    auto stem = tuned.getFileNameWithoutExtension();
    if (stem.endsWith ("-tuned"))
        stem = stem.dropLastCharacters (6);
    return tuned.getSiblingFile (stem + "-equal.wav");
}

std::vector<std::uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    auto* p = static_cast<const std::uint8_t*> (block.getData());
    return { p, p + block.getSize() };
}

class ProgressBar
{
public:
    ProgressBar() : enabled (isatty (STDERR_FILENO) != 0), start (std::chrono::steady_clock::now()) {}
    ~ProgressBar()
    {
        if (shown)
            std::cerr << "\r" << std::string (60, ' ') << "\r" << std::flush;
    }

    void update (const char* what, double fraction)
    {
        if (! enabled || std::chrono::steady_clock::now() - start < std::chrono::seconds (1))
            return;
        const int percent = (int) (fraction * 100.0);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        shown = true;
        const int filled = percent * 30 / 100;
        std::cerr << "\r" << what << " [" << std::string ((size_t) filled, '#') << std::string ((size_t) (30 - filled), ' ')
                  << "] " << percent << "%" << std::flush;
    }

private:
    bool enabled;
    bool shown = false;
    int lastPercent = -1;
    std::chrono::steady_clock::time_point start;
};

int runRender (const juce::StringArray& args)
{
    const auto o = parseRender (args);

    // Everything is checked before anything is written.
    if (! o.input.existsAsFile())
        fail ("no such file: " + o.input.getFullPathName());
    juce::MemoryBlock data;
    if (! o.input.loadFileAsData (data))
        fail ("cannot read " + o.input.getFullPathName());
    tonivar::MidiFile file;
    std::string error;
    if (! tonivar::readMidiFile (bytesOf (data), file, error))
        fail (o.input.getFileName() + ": " + juce::String (error));

    for (const auto& target : { o.midiOut, o.wavOut, o.plotOut, o.stateOut })
        if (target != juce::File() && target.getParentDirectory().existsAsFile())
            fail ("cannot write " + target.getFullPathName() + ": its folder is a file");

    juce::String loadError;
    auto plugin = loadPlugin (o.bundle, o.sampleRate, o.blockSize, loadError);
    if (plugin == nullptr)
        fail (loadError);

    if (o.stateIn != juce::File())
    {
        juce::MemoryBlock state;
        if (! o.stateIn.existsAsFile() || ! o.stateIn.loadFileAsData (state))
            fail ("cannot read the state file " + o.stateIn.getFullPathName());
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (xml == nullptr || ! xml->hasTagName ("VST3PluginState"))
            fail ("not a saved plug-in state: " + o.stateIn.getFullPathName());
        plugin->setStateInformation (state.getData(), (int) state.getSize());
    }
    for (const auto& id : o.parameterOrder)
    {
        juce::String paramError;
        if (! setPlainValue (*plugin, id, o.parameters[id], paramError))
            fail (paramError);
    }
    juce::MemoryBlock savedState;
    if (o.stateOut != juce::File())
        plugin->getStateInformation (savedState);

    // The settings that explain the table, as they stand before the music starts.
    const auto context = tuningContextOf (*plugin);
    tonivar::RenderSettings settings;
    settings.sampleRate = o.sampleRate;
    settings.blockSize = o.blockSize;
    settings.transmitterNote = transmitterNoteOf (*plugin);

    tonivar::Rendering rendering;
    {
        ProgressBar progress;
        HostedProcessor host (*plugin, o.sampleRate, o.blockSize);
        rendering = tonivar::render (file, settings, host, [&] (int note) { return context.isKeyswitch (note); },
                                     [&] (double f) { progress.update ("rendering", f); });
    }

    std::cout << tonivar::formatTable (rendering.notes, context) << "\n"
              << tonivar::formatSummary (tonivar::summarise (rendering.notes, context));

    // The outputs, each complete or not at all.
    std::vector<std::pair<juce::File, std::vector<std::uint8_t>>> outputs;
    if (o.midiOut != juce::File())
    {
        std::vector<tonivar::MidiEvent> track;
        for (const auto& e : file.events)   // the tempo map, time and key signatures, markers
            if (e.isMeta && (e.metaType == 0x51 || e.metaType == 0x58 || e.metaType == 0x59 || e.metaType == 0x06))
                track.push_back (e);
        track.insert (track.end(), rendering.output.begin(), rendering.output.end());
        std::stable_sort (track.begin(), track.end(), [] (const auto& a, const auto& b) { return a.tick < b.tick; });
        outputs.push_back ({ o.midiOut, tonivar::writeMidiFile (0, file.division, { track }) });
    }
    if (o.wavOut != juce::File())
    {
        tonivar::InstrumentSettings s;
        s.sampleRate = o.sampleRate;
        s.transmitterNote = settings.transmitterNote;
        auto tuned = tonivar::renderInstrument (rendering.instrumentInput, file.tempo, s);
        s.followTuning = false;
        auto equal = tonivar::renderInstrument (rendering.instrumentInput, file.tempo, s);
        // One gain for both, so that only the tuning differs between them.
        const float peak = std::max (tonivar::peakOf (tuned), tonivar::peakOf (equal));
        const float gain = peak > 0.0f ? std::min (8.0f, 0.891f / peak) : 1.0f;   // peaks at -1 dB full scale
        tonivar::scale (tuned, gain);
        tonivar::scale (equal, gain);
        outputs.push_back ({ o.wavOut, tonivar::wavFile24 (tuned, 2, (int) o.sampleRate) });
        outputs.push_back ({ equalTemperedCompanion (o.wavOut), tonivar::wavFile24 (equal, 2, (int) o.sampleRate) });
    }
    if (o.plotOut != juce::File())
    {
        const auto svg = tonivar::pianoRollSvg (rendering.notes, context, o.input.getFileName().toStdString());
        outputs.push_back ({ o.plotOut, { svg.begin(), svg.end() } });
    }
    if (o.stateOut != juce::File())
        outputs.push_back ({ o.stateOut, bytesOf (savedState) });

    for (const auto& [target, bytes] : outputs)
    {
        const auto folder = target.getParentDirectory();
        if (! folder.isDirectory() && ! folder.createDirectory())
            fail ("cannot create the folder " + folder.getFullPathName());
        if (! tonivar::writeFileAtomically (target.getFullPathName().toStdString(), bytes, error))
            fail (juce::String (error));
    }
    if (! outputs.empty())
    {
        std::cout << "\n";
        for (const auto& [target, bytes] : outputs)
        {
            const auto here = juce::File::getCurrentWorkingDirectory();
            std::cout << "wrote " << (target.isAChildOf (here) ? target.getRelativePathFrom (here) : target.getFullPathName()) << "\n";
        }
    }
    return 0;
}

int runDescribe (const juce::StringArray& args)
{
    juce::File bundle = defaultBundlePath();
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--bundle" && i + 1 < args.size())
            bundle = fileArgument (args[++i]);
        else
            fail ("describe: unexpected argument " + args[i]);
    }
    juce::String error;
    auto plugin = loadPlugin (bundle, 48000.0, 512, error);
    if (plugin == nullptr)
        fail (error);
    std::cout << describePlugin (*plugin);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        if (args.isEmpty() || (args[0] != "describe" && args[0] != "render"))
        {
            std::cerr << usageText;
            return 2;
        }
        return args[0] == "describe" ? runDescribe (args) : runRender (args);
    }
    catch (const Failure& f)
    {
        std::cerr << "tonivar: " << f.message << "\n";
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "tonivar: " << e.what() << "\n";
        return 2;
    }
}
