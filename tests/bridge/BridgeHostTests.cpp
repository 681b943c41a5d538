// What a host sees of the built bridge through JUCE's VST3 hosting: its identity beside Belmara
// Tonivar's, a MIDI effect without audio, its parameters, and its settings saved and restored.
#include "HostedBridge.h"

// Loads both built bundles so the bridge's identifiers can be compared with the other plug-in's.
// Besides its name, maker, version and category, the bridge must have no bus in either direction
// and still take and give MIDI.
TEST (BridgeHost, IdentityBusesAndParameters)
{
    Hosted bridge (bundleFromEnvironment ("TONIVAR_MPE_BUNDLE"));
    Hosted tonivarPlugin (bundleFromEnvironment ("TONIVAR_BUNDLE"));
    ASSERT_NE (bridge.plugin, nullptr);
    ASSERT_NE (tonivarPlugin.plugin, nullptr);

    const auto d = bridge.plugin->getPluginDescription();
    EXPECT_EQ (d.name, "Belmara Tonivar MPE");
    EXPECT_EQ (d.manufacturerName, "Belmara Productions");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.category, "Fx");
    // Both the unique ID and the deprecated UID must differ from the other plug-in's, so a host
    // that matches plug-ins by either one keeps the two apart.
    EXPECT_NE (d.uniqueId, tonivarPlugin.plugin->getPluginDescription().uniqueId);
    EXPECT_NE (d.deprecatedUid, tonivarPlugin.plugin->getPluginDescription().deprecatedUid);
    EXPECT_EQ (bridge.plugin->getBusCount (true), 0);
    EXPECT_EQ (bridge.plugin->getBusCount (false), 0);
    EXPECT_TRUE (bridge.plugin->acceptsMidi());
    EXPECT_TRUE (bridge.plugin->producesMidi());

    // The texts a host shows for the first four parameters, in the order the bridge lists them: at
    // the default, at normalised 0 and at normalised 1.
    const struct
    {
        const char* name;
        const char* atDefault;
        const char* lowest;
        const char* highest;
    } own[] { { "Transmitter Note", "127", "0", "127" }, { "Member Channels", "15", "1", "15" },
              { "Pitch-Bend Range", "2", "1", "96" }, { "Drop Keyswitch Notes", "On", "Off", "On" } };
    const auto& parameters = bridge.plugin->getParameters();
    ASSERT_GE (parameters.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (own[i].name);
        auto* p = parameters[i];
        EXPECT_EQ (p->getName (64), own[i].name);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 32), own[i].atDefault);
        EXPECT_EQ (p->getText (p->getValue(), 32), own[i].atDefault);
        // Normalised 0 and 1 are the ends of each range; the pitch-bend range, for one, reads 1 at
        // 0 and 96 at 1.
        EXPECT_EQ (p->getText (0.0f, 32), own[i].lowest);
        EXPECT_EQ (p->getText (1.0f, 32), own[i].highest);
        EXPECT_TRUE (p->isAutomatable());
    }
}

TEST (BridgeHost, SettingsSurviveSaveAndRestoreAndDamagedStatesChangeNothing)
{
    juce::MemoryBlock saved;
    {
        // This instance is destroyed at the closing brace, so whatever the second instance shows
        // can come only from the saved bytes.
        Hosted bridge (bundleFromEnvironment ("TONIVAR_MPE_BUNDLE"));
        ASSERT_NE (bridge.plugin, nullptr);
        // Each value differs from its default (127, 15, 2, On), so a restore that kept any default
        // would show in the texts.
        bridge.set ("transmitternote", 100);
        bridge.set ("memberchannels", 7);
        bridge.set ("bendrange", 48);
        bridge.set ("dropkeyswitches", 0);
        bridge.plugin->getStateInformation (saved);
    }
    const auto texts = [] (Hosted& h) {
        std::vector<juce::String> out;
        for (int i = 0; i < 4; ++i)
            out.push_back (h.plugin->getParameters()[i]->getCurrentValueAsText());
        return out;
    };
    const std::vector<juce::String> restored { "100", "7", "48", "Off" }, defaults { "127", "15", "2", "On" };

    Hosted bridge (bundleFromEnvironment ("TONIVAR_MPE_BUNDLE"));
    ASSERT_NE (bridge.plugin, nullptr);
    bridge.plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (texts (bridge), restored);

    // The restored settings are the ones the bridge works with: a zone of 7 channels at 48 semitones.
    const auto out = bridge.run ({ noteOn (0, 1, 100, 69), noteOff (0, 1, 100, 0), noteOn (0, 1, 60, 90) });
    // Controller 6 on channel 1 carrying 7 sets up a zone of seven members. Channel 8, the last of
    // members 2 to 8, gets a bend range of 48. Key 60 then lands on channel 2, the first member.
    EXPECT_NE (std::find (out.begin(), out.end(), controller (0, 1, 6, 7)), out.end());
    EXPECT_NE (std::find (out.begin(), out.end(), controller (0, 8, 6, 48)), out.end());
    EXPECT_EQ (out.back(), noteOn (0, 2, 60, 90));

    // Damaged or foreign states: cut short, another plug-in's, noise. The settings stay.
    Hosted fresh (bundleFromEnvironment ("TONIVAR_MPE_BUNDLE"));
    ASSERT_NE (fresh.plugin, nullptr);
    juce::MemoryBlock foreign;
    {
        Hosted tonivarPlugin (bundleFromEnvironment ("TONIVAR_BUNDLE"));
        ASSERT_NE (tonivarPlugin.plugin, nullptr);
        tonivarPlugin.plugin->getStateInformation (foreign);
    }
    juce::MemoryBlock noise (300);
    juce::Random random (11);
    // A fixed seed, so every run feeds the same 300 bytes.
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    // The other plug-in's state is well formed but is not the bridge's, so it must be refused just
    // like the noise.
    for (const auto* damaged : { &foreign, &noise })
    {
        fresh.plugin->setStateInformation (damaged->getData(), (int) damaged->getSize());
        EXPECT_EQ (texts (fresh), defaults);
    }
    // These are truncations of the bridge's own good state: none of it, 8 bytes and half. A cut
    // state must apply no setting at all. All of them go to the same instance as the inputs above,
    // so each check also shows that the earlier inputs left it at its defaults.
    for (int size : { 0, 8, (int) saved.getSize() / 2 })
    {
        SCOPED_TRACE (size);
        fresh.plugin->setStateInformation (saved.getData(), size);
        EXPECT_EQ (texts (fresh), defaults);
    }
}
