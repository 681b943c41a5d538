// tonivar render: a MIDI file played through the plug-in, the tuning of every note printed, and
// the tuned MIDI file, the two WAV recordings and the piano roll written.
#include "Command.h"
#include "HostedRender.h"
#include "PluginDescription.h"
#include "PluginSettings.h"

#include "Instrument.h"
#include "Limits.h"
#include "MidiFile.h"
#include "MpeExport.h"
#include "NoteTable.h"
#include "OutputFiles.h"
#include "PianoRoll.h"
#include "Recordings.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <unistd.h>

namespace
{
const char* const renderUsage =
    "usage: tonivar render INPUT.mid [--out DIR] [--midi FILE.mid] [--mpe FILE.mid] [--wav FILE.wav] [--plot FILE.svg]\n"
    "                      [--param ID=VALUE]... [--load-state FILE] [--save-state FILE]\n"
    "                      [--rate HZ] [--block SAMPLES] [--bundle PATH]\n"
    "\n"
    "Plays a standard MIDI file (format 0 or 1) through the plug-in and prints every note with the\n"
    "deviation its transmitter message carried, or why none was sent.\n"
    "\n"
    "  --out DIR          write all of: DIR/NAME-tuned.mid, DIR/NAME-tuned.wav, DIR/NAME-equal.wav, DIR/NAME.svg\n"
    "  --midi FILE.mid    the plug-in's output as a MIDI file (transmitter messages and what passed)\n"
    "  --mpe FILE.mid     the music in MPE form: every note on a channel of its own with the pitch bend\n"
    "                     of its deviation, for MPE synths and multitimbral synths (lower zone,\n"
    "                     manager channel 1, pitch-bend range 2 semitones on every channel)\n"
    "  --wav FILE.wav     the music played by a built-in instrument in this tuning, and beside it\n"
    "                     FILE-equal.wav in equal temperament (24-bit stereo)\n"
    "  --plot FILE.svg    a piano roll coloured by each note's deviation\n"
    "  --param ID=VALUE   set a parameter by its ID and plain value (tonivar describe lists them)\n"
    "  --load-state FILE  start from a saved plug-in state; --save-state FILE saves it\n"
    "  --rate HZ          sample rate, a whole number from 8000 to 384000 (default 48000)\n"
    "  --block SAMPLES    block size, a whole number from 1 to 65536 (default 512)\n"
    "  --bundle PATH      the VST3 bundle to load (default ~/.vst3/Belmara Tonivar.vst3)\n"
    "\n"
    "Files of up to 24 hours and 10 million events are taken on. Bad input stops with one line on\n"
    "standard error and exit status 2, and nothing is written.\n";

// A default-constructed File means that output was not asked for. Every later step tests against
// juce::File() for that.
struct RenderOptions
{
    juce::File input;
    juce::File midiOut, mpeOut, wavOut, plotOut, stateOut;
    PluginSettings plugin;
    double sampleRate = 48000.0;
    int blockSize = 512;
};

// A whole number in a range, written in digits only.
int wholeNumberOption (const juce::String& name, const juce::String& text, int lowest, int highest)
{
    const auto t = text.trim();
    // At most nine digits keeps getIntValue within int before the range check. Signs, decimal
    // points and inner spaces are refused, so "48000.0" and "+512" both fail.
    const bool digits = t.isNotEmpty() && t.length() <= 9 && t.containsOnly ("0123456789");
    if (! digits || t.getIntValue() < lowest || t.getIntValue() > highest)
        fail (name + ": \"" + text + "\" is not a whole number from " + juce::String (lowest) + " to " + juce::String (highest));
    return t.getIntValue();
}

RenderOptions parseRender (const juce::StringArray& args)
{
    RenderOptions o;
    juce::File outFolder;
    CommandArguments arguments (args);
    // Each argument is first offered to readPluginSetting, then matched against the render
    // options. Any other word starting with "-" fails. The first plain word becomes the input, and
    // a second plain word fails.
    while (arguments.next())
    {
        const auto& a = arguments.current();
        if (readPluginSetting (arguments, o.plugin))
            continue;
        if (a == "--out")
            outFolder = fileArgument (arguments.value());
        else if (a == "--midi")
            o.midiOut = fileArgument (arguments.value());
        else if (a == "--mpe")
            o.mpeOut = fileArgument (arguments.value());
        else if (a == "--wav")
            o.wavOut = fileArgument (arguments.value());
        else if (a == "--plot")
            o.plotOut = fileArgument (arguments.value());
        else if (a == "--save-state")
            o.stateOut = fileArgument (arguments.value());
        else if (a == "--rate")
            o.sampleRate = wholeNumberOption (a, arguments.value(), 8000, 384000);
        else if (a == "--block")
            o.blockSize = wholeNumberOption (a, arguments.value(), 1, 65536);
        else if (a.startsWith ("-"))
            fail ("unknown option " + a);
        else if (o.input == juce::File())
            o.input = fileArgument (a);
        else
            fail ("more than one input file: " + a);
    }
    if (o.input == juce::File())
        fail ("no input MIDI file");

    // --out fills in only the outputs that were not named on their own, and it never fills --mpe.
    // For example, "--out d --midi x.mid" writes x.mid, with the WAV and SVG going to d.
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
    // Checked while parsing, so a wrong plot name fails before the input is read or the plug-in is
    // loaded.
    if (o.plotOut != juce::File() && ! o.plotOut.hasFileExtension ("svg"))
        fail ("--plot writes SVG: name the file .svg");
    return o;
}

// The equal-tempered companion of a tuned WAV file: "x-tuned.wav" -> "x-equal.wav", else
// "x.wav" -> "x-equal.wav".
juce::File equalTemperedCompanion (const juce::File& tuned)
{
    auto stem = tuned.getFileNameWithoutExtension();
    // dropLastCharacters (6) removes exactly the six characters of "-tuned".
    if (stem.endsWith ("-tuned"))
        stem = stem.dropLastCharacters (6);
    return tuned.getSiblingFile (stem + "-equal.wav");
}

std::vector<std::uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    // Copies the loaded file's bytes into the byte vector that the MIDI reader takes.
    auto* p = static_cast<const std::uint8_t*> (block.getData());
    return { p, p + block.getSize() };
}

class ProgressBar
{
public:
    // The bar is drawn only when standard error is a terminal, so redirected error output gets no
    // carriage returns.
    ProgressBar() : enabled (isatty (STDERR_FILENO) != 0), start (std::chrono::steady_clock::now()) {}
    ~ProgressBar()
    {
        // Blanks the bar's line with 60 spaces and returns to its start, so later output begins on
        // a clean line. Nothing is written if the bar never appeared.
        if (shown)
            std::cerr << "\r" << std::string (60, ' ') << "\r" << std::flush;
    }

    void update (const char* what, double fraction)
    {
        // Nothing is drawn in the first second, so short runs show no bar at all. After that it
        // redraws only when the whole percent changes. For example, a fraction of 0.456 gives 45
        // percent, and 45 * 30 / 100 = 13 of the 30 cells are filled.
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

void makeFolderFor (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        fail ("cannot create the folder " + folder.getFullPathName());
}

int runRender (const juce::StringArray& args)
{
    // The order is: parse, check the input and its limits, check the targets and the WAV size,
    // load the plug-in and apply the settings, take the state, render, print, stage every output,
    // and finally commit.
    const auto o = parseRender (args);

    // Everything is checked before anything is written.
    if (! o.input.existsAsFile())
        fail ("no such file: " + o.input.getFullPathName());
    juce::MemoryBlock data;
    if (! o.input.loadFileAsData (data))
        fail ("cannot read " + o.input.getFullPathName());
    const tonivar::Limits limits;
    tonivar::MidiFile file;
    std::string error;
    // The event limit is passed to the reader as well as checked afterwards, so an oversized file
    // is stopped while it is being read.
    if (! tonivar::readMidiFile (bytesOf (data), file, error, limits.maxEvents) || ! tonivar::checkLimits (file, limits, error))
        fail (o.input.getFileName() + ": " + juce::String (error));

    // Only a parent path that is a file is refused here. A folder that does not exist yet is
    // created later by makeFolderFor.
    for (const auto& target : { o.midiOut, o.mpeOut, o.wavOut, o.plotOut, o.stateOut })
        if (target != juce::File() && target.getParentDirectory().existsAsFile())
            fail ("cannot write " + target.getFullPathName() + ": its folder is a file");

    tonivar::RenderSettings settings;
    settings.sampleRate = o.sampleRate;
    settings.blockSize = o.blockSize;
    if (o.wavOut != juce::File())
    {
        // The recordings last at most to the last event, the plug-in's tail and the instrument's.
        tonivar::InstrumentSettings s;
        s.sampleRate = o.sampleRate;
        // The frame count is rounded up; at 48000 Hz, 2.5 seconds in all gives 120000 frames. The
        // 2 passed to wavFits is the stereo channel count.
        const auto frames = (std::uint64_t) std::ceil ((tonivar::lastEventSeconds (file) + settings.tailSeconds + s.tailSeconds) * o.sampleRate);
        if (! tonivar::wavFits (frames, 2))
            fail ("cannot write " + o.wavOut.getFullPathName() + ": " + juce::String (tonivar::lastEventSeconds (file) / 60.0, 1)
                  + " minutes at " + juce::String ((int) o.sampleRate) + " Hz are longer than a WAV file can hold (4 GiB of samples)");
    }

    juce::String loadError;
    auto plugin = loadPlugin (o.plugin.bundle, o.sampleRate, o.blockSize, loadError);
    if (plugin == nullptr)
        fail (loadError);
    applyPluginSettings (*plugin, o.plugin);
    juce::MemoryBlock savedState;
    // The state is taken right after the settings are applied and before any music is played. The
    // saved file therefore holds the starting state, not the state after rendering.
    if (o.stateOut != juce::File())
        plugin->getStateInformation (savedState);

    // The settings that explain the table, as they stand before the music starts.
    const auto context = tuningContextOf (*plugin);
    // Read before rendering, as is the tuning context, so it describes the settings the music
    // started with.
    settings.transmitterNote = transmitterNoteOf (*plugin);

    tonivar::Rendering rendering;
    {
        ProgressBar progress;
        HostedProcessor host (*plugin, o.sampleRate, o.blockSize, context);
        rendering = tonivar::render (file, settings, host, [&] (int note) { return context.isKeyswitch (note); },
                                     [&] (double f) { progress.update ("rendering", f); });
    }

    // The tempo map, time and key signatures and markers, for the MIDI files written.
    std::vector<tonivar::MidiEvent> meta;
    for (const auto& e : file.events)
        if (e.isMeta && (e.metaType == 0x51 || e.metaType == 0x58 || e.metaType == 0x59 || e.metaType == 0x06))
            meta.push_back (e);
    tonivar::MpeExport mpe;
    // The MPE form is built only when it is asked for. It uses the note-carrying rendering, the
    // meta events and the keyswitch notes, so the MPE file keeps the input's tempo map.
    if (o.mpeOut != juce::File())
        mpe = tonivar::exportMpe (rendering.withNotes, meta, settings.transmitterNote, context.keyswitchNotes);

    // The table and summary are printed and flushed before any file is staged, so they appear even
    // if a write fails afterwards.
    std::cout << tonivar::formatTable (rendering.notes, context) << "\n"
              << tonivar::formatSummary (tonivar::summarise (rendering.notes, context));
    if (o.mpeOut != juce::File())
        std::cout << tonivar::formatMpeSummary (mpe, file.tempo);
    std::cout << std::flush;

    // The outputs: each is written and flushed beside its target first; only when all are
    // complete do they take their targets' places.
    std::vector<tonivar::StagedFile> staged;
    // The target's folder is made first. The entry is added to staged before stageFile fills it. A
    // failure throws at once, so commitAll is never reached and no target is replaced.
    const auto stage = [&] (const juce::File& target, const std::vector<std::uint8_t>& bytes) {
        makeFolderFor (target);
        staged.emplace_back();
        if (! tonivar::stageFile (target.getFullPathName().toStdString(), bytes, staged.back(), error))
            fail (juce::String (error));
    };
    if (o.midiOut != juce::File())
    {
        auto track = meta;
        // Puts the meta events in front of the plug-in's output. stable_sort keeps that order
        // among events of the same tick, so a tempo change precedes notes at its tick.
        track.insert (track.end(), rendering.output.begin(), rendering.output.end());
        std::stable_sort (track.begin(), track.end(), [] (const auto& a, const auto& b) { return a.tick < b.tick; });
        // Written as format 0 with one track and the input's division, so the ticks keep their
        // meaning in the written file.
        stage (o.midiOut, tonivar::writeMidiFile (0, file.division, { track }));
    }
    if (o.mpeOut != juce::File())
        stage (o.mpeOut, tonivar::writeMidiFile (0, file.division, { mpe.events }));
    if (o.wavOut != juce::File())
    {
        tonivar::InstrumentSettings s;
        s.sampleRate = o.sampleRate;
        s.transmitterNote = settings.transmitterNote;
        // stageRecordings stages both WAV files into staged itself, so their folder is made here
        // rather than through stage.
        makeFolderFor (o.wavOut);
        ProgressBar progress;
        if (! tonivar::stageRecordings (rendering.instrumentInput, file.tempo, s, o.wavOut.getFullPathName().toStdString(),
                                        equalTemperedCompanion (o.wavOut).getFullPathName().toStdString(), staged, error,
                                        [&] (double f) { progress.update ("audio", f); }))
            fail (juce::String (error));
    }
    if (o.plotOut != juce::File())
    {
        const auto svg = tonivar::pianoRollSvg (rendering.notes, context, o.input.getFileName().toStdString());
        stage (o.plotOut, { svg.begin(), svg.end() });
    }
    if (o.stateOut != juce::File())
        stage (o.stateOut, bytesOf (savedState));

    // Only after every output has been staged do they all replace their targets. Until then, any
    // failure leaves existing files as they were.
    if (! tonivar::commitAll (staged, error))
        fail (juce::String (error));
    if (! staged.empty())
    {
        std::cout << "\n";
        const auto here = juce::File::getCurrentWorkingDirectory();
        for (const auto& s : staged)
        {
            const juce::File target (juce::String (s.target()));
            // Targets under the working directory are printed relative to it; all others are
            // printed in full.
            std::cout << "wrote " << (target.isAChildOf (here) ? target.getRelativePathFrom (here) : target.getFullPathName()) << "\n";
        }
    }
    return 0;
}
} // namespace

Command renderCommand()
{
    return { "render", "play a MIDI file through the plug-in: the tuning of every note; tuned MIDI, MPE, WAV and SVG files",
             renderUsage, runRender };
}
