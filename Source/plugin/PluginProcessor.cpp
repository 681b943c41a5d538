// The processor shell: construction, preparation, editor creation, the settings file, and the
// per-block MIDI processing that drives the engine.
#include "PluginProcessor.h"
#include "PluginEditor.h"

ZulpAudioProcessor::ZulpAudioProcessor()
    : juce::AudioProcessor (BusesProperties())
{
    parameters.createAndAddTo (*this);
    openSettings();
}

ZulpAudioProcessor::~ZulpAudioProcessor()
{
    saveSettings();
}

void ZulpAudioProcessor::openSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Belmara Tonivar";
    options.filenameSuffix = ".appconf";
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("Belmara Tonivar")
                             .getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    settings.setStorageParameters (options);
    settings.getUserSettings();   // loads the file if it exists
}

void ZulpAudioProcessor::saveSettings()
{
    // A folder that cannot be created or written loses these values silently.
    if (auto* user = settings.getUserSettings())
    {
        user->setValue ("Width", 234);
        user->setValue ("Height", 567);
        user->saveIfNeeded();
    }
    settings.closeFiles();
}

void ZulpAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = (float) newSampleRate;
    engine.resetState_all();
}

void ZulpAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

juce::AudioProcessorEditor* ZulpAudioProcessor::createEditor()
{
    auto* editor = new ZulpAudioProcessorEditor (*this);
    editorOpen = true;
    return editor;
}

void ZulpAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void ZulpAudioProcessor::setStateInformation (const void*, int)
{
}

// The framework's VST3 wrapper creates every instance through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZulpAudioProcessor();
}
