// tonivar snapshot: the plug-in loaded through VST3 hosting, its window opened on the desktop as a
// DAW opens it, and what the screen shows of that window written as a PNG.
#include "Snapshot.h"
#include "Command.h"
#include "HostedRender.h"
#include "PluginDescription.h"
#include "PluginSettings.h"

#include <iostream>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// One window's pixels as the X server holds them, inferiors (the plug-in's own window) included.
juce::Image grab (::Window window, int width, int height)
{
    // Opens its own connection to the display named by DISPLAY and closes it before returning. An
    // invalid Image means either the display could not be opened or the window's pixels could not
    // be read.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    // Sends this connection's pending requests and waits until the server has handled them, before
    // the pixels are asked for.
    XSync (display, False);
    juce::Image result;
    if (auto* pixels = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        // Shifts the mask down to its lowest set bit and scales that field to 0 .. 255. For
        // example, mask 0xF800 shifts by 11 to 0x1F, so a field of 16 gives 16 * 255 / 31 = 131.
        const auto channel = [] (unsigned long pixel, unsigned long mask)
        {
            int shift = 0;
            while (mask != 0 && (mask & 1) == 0)
            {
                mask >>= 1;
                ++shift;
            }
            // A zero mask divides by 1 instead, so the channel reads 0 rather than dividing by
            // zero.
            return (juce::uint8) (((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
        };

        result = juce::Image (juce::Image::RGB, width, height, false);
        juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
        // Each pixel is read through XGetPixel and the image's own masks, so the copy does not
        // depend on the server's pixel layout or depth.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto p = XGetPixel (pixels, x, y);
                out.setPixelColour (x, y, juce::Colour (channel (p, pixels->red_mask), channel (p, pixels->green_mask),
                                                        channel (p, pixels->blue_mask)));
            }
        XDestroyImage (pixels);
    }
    XCloseDisplay (display);
    return result;
}

void pump (int milliseconds)
{
    // Runs JUCE's message loop for the given time. The editor's window is mapped and painted only
    // through the messages handled here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

void tolerateXErrors()
{
    // Returning 0 makes Xlib ignore the error. Without this, Xlib's default handler ends the
    // process.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

juce::Image captureEditorWindow (juce::AudioPluginInstance& plugin, juce::String& error)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        error = "no display to open the window on (run it under xvfb-run -a)";
        return {};
    }

    // The editor is owned here. Before it is destroyed, the plug-in is told through
    // editorBeingDeleted.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        error = "the plug-in opened no window";
        return {};
    }

    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    editor->setVisible (true);

    // Until the plug-in has drawn: two captures a moment apart that agree, after a first pause.
    juce::Image shown;
    pump (300);
    // After a 300 ms pause, takes up to 30 captures 100 ms apart, about 3.3 seconds in all. It
    // stops when two captures in a row have the same size and match pixel for pixel, or when the
    // editor has no peer. If the window never settles, the last capture is returned.
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        auto* peer = editor->getPeer();
        if (peer == nullptr)
            break;
        // The peer's native handle is the X window id. It goes through pointer_sized_uint because
        // it is handed over as a pointer.
        auto now = grab ((::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), editor->getWidth(), editor->getHeight());
        if (now.isValid() && shown.isValid() && now.getBounds() == shown.getBounds())
        {
            bool same = true;
            for (int y = 0; y < now.getHeight() && same; ++y)
                for (int x = 0; x < now.getWidth() && same; ++x)
                    same = now.getPixelAt (x, y) == shown.getPixelAt (x, y);
            if (same)
                break;
        }
        shown = now;
        pump (100);
    }

    // The plug-in is told its editor is going before the editor is destroyed. The short pump then
    // lets the closing window's messages be handled.
    plugin.editorBeingDeleted (editor.get());
    editor.reset();
    pump (50);

    if (! shown.isValid())
        error = "the window could not be read from the display";
    return shown;
}

namespace
{
int runSnapshot (const juce::StringArray& args)
{
    // Takes only --out and the plug-in settings; any other argument fails. The plug-in is loaded
    // at 48000 Hz with 512-sample blocks, since no audio is processed here.
    juce::File out;
    PluginSettings settings;
    CommandArguments arguments (args);
    while (arguments.next())
    {
        if (arguments.current() == "--out")
            out = fileArgument (arguments.value());
        else if (! readPluginSetting (arguments, settings))
            fail ("snapshot: unexpected argument " + arguments.current());
    }
    if (out == juce::File())
        fail ("snapshot needs --out FILE.png");
    if (! out.hasFileExtension ("png"))
        fail ("--out writes PNG: name the file .png");
    if (out.getParentDirectory().existsAsFile())
        fail ("cannot write " + out.getFullPathName() + ": its folder is a file");

    juce::String error;
    auto plugin = loadPlugin (settings.bundle, 48000.0, 512, error);
    if (plugin == nullptr)
        fail (error);
    applyPluginSettings (*plugin, settings);

    // Called before captureEditorWindow puts the editor on the desktop, as tolerateXErrors
    // requires.
    tolerateXErrors();
    const auto picture = captureEditorWindow (*plugin, error);
    if (! picture.isValid())
        fail (error);

    juce::MemoryOutputStream png;
    // The PNG is encoded in memory first. It then reaches the target through a temporary file that
    // replaces the target only after a complete write, so a failed write leaves an existing file
    // as it was.
    juce::PNGImageFormat().writeImageToStream (picture, png);
    const auto folder = out.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        fail ("cannot create the folder " + folder.getFullPathName());
    juce::TemporaryFile temporary (out);
    if (! temporary.getFile().replaceWithData (png.getData(), png.getDataSize()) || ! temporary.overwriteTargetFileWithTemporary())
        fail ("cannot write " + out.getFullPathName());

    const auto here = juce::File::getCurrentWorkingDirectory();
    std::cout << "wrote " << (out.isAChildOf (here) ? out.getRelativePathFrom (here) : out.getFullPathName()) << " ("
              << picture.getWidth() << " x " << picture.getHeight() << ")\n";
    return 0;
}
} // namespace

Command snapshotCommand()
{
    return { "snapshot", "a PNG of the plug-in's window as a DAW opens it, for given settings",
             "usage: tonivar snapshot --out FILE.png [--param ID=VALUE]... [--load-state FILE] [--bundle PATH]\n\n"
             "Loads the plug-in (the installed bundle ~/.vst3/Belmara Tonivar.vst3, or PATH), sets the parameters\n"
             "or restores the saved state, opens its window on the desktop through VST3 hosting and writes what\n"
             "the window shows as a PNG. It needs a display; without one, run it under xvfb-run -a.\n\n"
             "  --param ID=VALUE   set a parameter by its ID and plain value (tonivar describe lists them)\n"
             "  --load-state FILE  start from a saved plug-in state (tonivar render --save-state writes one)\n",
             runSnapshot };
}
