// The two built bundles chained as in a DAW: the chorale through Belmara Tonivar with its notes
// passed on, then through the bridge, block by block, into a simulated MPE synth. Every note must
// sound at the deviation of the tuning table (what Belmara Tonivar's transmitter message said
// for it), within a tenth of a cent, in order.
#include "HostedBridge.h"
#include "MpeSynth.h"

#include "MidiFile.h"
#include "Render.h"

namespace
{
// Belmara Tonivar, then the bridge on its output. The block's output handed back is Belmara
// Tonivar's, so that the rendering traces each note's tuning message into the table.
struct Chain : tonivar::BlockProcessor
{
    HostedProcessor tuning;
    juce::AudioPluginInstance& bridge;
    juce::AudioBuffer<float> audio { 0, 512 };
    juce::MidiBuffer midi;
    MpeSynth synth;

    Chain (juce::AudioPluginInstance& tonivarPlugin, juce::AudioPluginInstance& bridgePlugin)
        : tuning (tonivarPlugin, 48000.0, 512, tuningContextOf (tonivarPlugin)), bridge (bridgePlugin)
    {
    }

    void processBlock (std::int64_t blockIndex, const std::vector<tonivar::BlockEvent>& in,
                       std::vector<tonivar::BlockEvent>& out) override
    {
        tuning.processBlock (blockIndex, in, out);
        midi.clear();
        for (const auto& e : out)
            midi.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
        bridge.processBlock (audio, midi);
        synth.play (read (midi));
    }
};
} // namespace

TEST (BridgeChain, TheChoraleThroughBothPlugInsSoundsAtTheTuningTablesDeviations)
{
    const auto path = juce::File (juce::SystemStats::getEnvironmentVariable ("TONIVAR_SOURCE_DIR", {})).getChildFile ("examples/chorale.mid");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (path.loadFileAsData (bytes)) << path.getFullPathName();
    tonivar::MidiFile file;
    std::string error;
    ASSERT_TRUE (tonivar::readMidiFile (std::vector<std::uint8_t> ((const std::uint8_t*) bytes.getData(),
                                                                   (const std::uint8_t*) bytes.getData() + bytes.getSize()),
                                        file, error))
        << error;

    Hosted tonivarPlugin (bundleFromEnvironment ("TONIVAR_BUNDLE"));
    Hosted bridge (bundleFromEnvironment ("TONIVAR_MPE_BUNDLE"));
    ASSERT_NE (tonivarPlugin.plugin, nullptr);
    ASSERT_NE (bridge.plugin, nullptr);
    tonivarPlugin.set ("midibypassonoff", 0);

    Chain chain (*tonivarPlugin.plugin, *bridge.plugin);
    const auto table = tonivar::render (file, {}, chain).notes;
    const auto& synth = chain.synth;

    ASSERT_FALSE (synth.log.empty());
    EXPECT_EQ (synth.log.front(), "zone 15 range 2");
    ASSERT_EQ (synth.notesPlayed.size(), table.size());
    int detuned = 0;
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE ("note " + std::to_string (i) + " of the table, key " + std::to_string (table[i].note));
        ASSERT_GE (table[i].wireVelocity, 8) << "every note of the chorale is tuned";
        const int cents = table[i].wireVelocity - 63;
        EXPECT_EQ (synth.notesPlayed[i].key, table[i].note);
        EXPECT_NEAR (synth.notesPlayed[i].cents, cents, 0.1);
        detuned += cents != 0;
    }
    EXPECT_GT (detuned, 10) << "a chorale whose tuning shows";
    // No note retuned while it sounds, no note-off that ends nothing, no note outside the zone.
    // (The chorale's program changes, volume and system-exclusive messages pass unchanged.)
    for (const auto& line : synth.log)
        for (const char* fault : { "retune", "unmatched", "outside" })
            EXPECT_EQ (line.find (fault), std::string::npos) << line;
    EXPECT_EQ (synth.stillSounding(), 0);
}
