// Draws the window's artwork: the 32 PNG files the plug-in embeds and, optionally, the pictures of
// the documentation.
//
//   tonivar_draw_artwork <resources folder> [<docs folder>]
#include "ArtworkSet.h"
#include "Overview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    // Returns null when the file cannot be read, and main turns that into an error. The typeface
    // is built from the file's bytes rather than looked up among installed fonts.
    juce::Typeface::Ptr loadFont (const juce::File& file)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    // The PNG is encoded into memory first, so a failed encode leaves the file untouched.
    // replaceWithData then writes the whole file at once.
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream bytes;
        if (! juce::PNGImageFormat().writeImageToStream (image, bytes))
            return false;
        return file.replaceWithData (bytes.getData(), bytes.getDataSize());
    }
}

int main (int argc, char** argv)
{
    // Exit code 2 means bad usage; every other failure exits with 1.
    if (argc < 2)
    {
        std::cerr << "usage: tonivar_draw_artwork <resources folder> [<docs folder>]\n";
        return 2;
    }

    // Keeps JUCE's GUI side initialised for the whole run, which the panel preview needs for its
    // components.
    juce::ScopedJuceInitialiser_GUI juce;

    // The font folder is fixed when the tool is built, through the TONIVAR_ARTWORK_FONT_DIR macro.
    const juce::File fontFolder (TONIVAR_ARTWORK_FONT_DIR);
    Artwork::Fonts fonts { loadFont (fontFolder.getChildFile ("DejaVuSans.ttf")),
                           loadFont (fontFolder.getChildFile ("DejaVuSans-Bold.ttf")),
                           loadFont (fontFolder.getChildFile ("DejaVuSerif-Bold.ttf")) };
    if (fonts.sans == nullptr || fonts.sansBold == nullptr || fonts.serifBold == nullptr)
    {
        std::cerr << "cannot load the DejaVu fonts from " << fontFolder.getFullPathName() << " (package fonts-dejavu-core)\n";
        return 1;
    }

    juce::StringArray problems;
    const auto strips = Artwork::drawAllStrips (fonts, problems);
    // Any label that does not fit stops the run before a single file is written.
    if (! problems.isEmpty())
    {
        std::cerr << problems.joinIntoString ("\n") << "\n";
        return 1;
    }

    // A relative argument is resolved against the current working directory; an absolute path is
    // used as given.
    const juce::File resources (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    resources.createDirectory();
    // Stops at the first file that cannot be written, so files earlier in the list may already
    // have been replaced.
    for (auto& strip : strips)
        if (! writePng (strip.image, resources.getChildFile (strip.fileName)))
        {
            std::cerr << "cannot write " << strip.fileName << "\n";
            return 1;
        }

    if (argc > 2)
    {
        const juce::File docs (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        docs.createDirectory();
        // Both pictures are drawn from the strips held in memory, not read back from the written
        // files.
        if (! writePng (Artwork::drawStripOverview (fonts, strips), docs.getChildFile ("artwork-strips.png"))
            || ! writePng (Artwork::drawPanelPreview (strips), docs.getChildFile ("artwork-panel.png")))
        {
            std::cerr << "cannot write the pictures into " << docs.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
