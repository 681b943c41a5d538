// The window's 32 embedded images: identifiers, file names, sizes, PNG format, frame layout, and the
// lamps each frame shows.
#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // One embedded image. It holds the data pointer and byte size from BinaryData, the identifier
    // and original file name, the pixel size, and how many equal frames are stacked vertically.
    struct Resource
    {
        const char* data;
        int size;
        const char* identifier;
        const char* fileName;
        int width, height, frames;
    };

    // Pastes id##Size to get the size symbol and stringizes #id to get the identifier, so each row
    // names the resource only once.
    #define TONIVAR_RESOURCE(id, file, w, h, frames) Resource { BinaryData::id, BinaryData::id##Size, #id, file, w, h, frames }

    // Frame heights follow from height divided by frames. The knob is 8955 / 199 = 45, the sliders
    // 15323 / 199 = 77, the buttons 96 / 6 = 16, the lamps 80 / 8 = 10 and the switch 240 / 6 =
    // 40. These match the frame sizes in the layout inventory.
    const Resource resources[] = {
        TONIVAR_RESOURCE (MIDI_1_png, "MIDI_1.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_2_png, "MIDI_2.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_3_png, "MIDI_3.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_4_png, "MIDI_4.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_5_png, "MIDI_5.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_6_png, "MIDI_6.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_7_png, "MIDI_7.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_8_png, "MIDI_8.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_9_png, "MIDI_9.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_10_png, "MIDI_10.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_11_png, "MIDI_11.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_12_png, "MIDI_12.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_13_png, "MIDI_13.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_14_png, "MIDI_14.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_15_png, "MIDI_15.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_16_png, "MIDI_16.png", 85, 96, 6),
        TONIVAR_RESOURCE (MIDI_Bypass_png, "MIDI_Bypass.png", 95, 96, 6),
        TONIVAR_RESOURCE (Mode_KS_png, "Mode_KS.png", 85, 96, 6),
        TONIVAR_RESOURCE (Orchestra_pop_button_10_png, "Orchestra_pop_button_10.png", 85, 96, 6),
        TONIVAR_RESOURCE (kolvan_knob_45x45_png, "kolvan_knob_45x45.png", 45, 8955, 199),
        TONIVAR_RESOURCE (Red_Lamp_13x13_indicator_lamp_8_small_png, "Red_Lamp_13x13_indicator_lamp_8_small.png", 10, 80, 8),
        TONIVAR_RESOURCE (Reset_KS_png, "Reset_KS.png", 85, 96, 6),
        TONIVAR_RESOURCE (Slider_32x77_pix_Volume_for_ZULP_thin_png, "Slider 32x77 pix Volume for ZULP thin.png", 32, 15323, 199),
        TONIVAR_RESOURCE (Slider_Vertical_75x77_Volume6_ZULP_png, "Slider_Vertical_75x77_Volume6_ZULP.png", 75, 15323, 199),
        TONIVAR_RESOURCE (small_vertical_switch_40x40_png, "small_vertical_switch_40x40.png", 40, 240, 6),
        TONIVAR_RESOURCE (stretch_button_tonivar_12_png, "stretch_button_tonivar_12.png", 115, 96, 6),
        TONIVAR_RESOURCE (ZULP_Interface_106d_png, "ZULP Interface 106d.png", 744, 240, 1),
        TONIVAR_RESOURCE (Auto_button_green_png, "Auto_button_green.png", 85, 96, 6),
        TONIVAR_RESOURCE (Auto_KS_png, "Auto_KS.png", 85, 96, 6),
        TONIVAR_RESOURCE (Green_Lamp_13x13_indicator_lamp_8_small_png, "Green_Lamp_13x13_indicator_lamp_8_small.png", 10, 80, 8),
        TONIVAR_RESOURCE (Harmonic_button_yellow_png, "Harmonic_button_yellow.png", 85, 96, 6),
        TONIVAR_RESOURCE (Melodic_button_blue_png, "Melodic_button_blue.png", 85, 96, 6),
    };

    #undef TONIVAR_RESOURCE

    // PNG stores its header integers big-endian.
    juce::uint32 bigEndian (const char* bytes)
    {
        return juce::ByteOrder::bigEndianInt (bytes);
    }

    // Frames are stacked top to bottom, so frame f starts at row f * frameHeight. The red lamp's
    // frame 2 at point (5, 5) reads pixel (5, 25). Lit means fully opaque and brighter than 0.8.
    bool lampLitAt (const juce::Image& strip, int frame, int frameHeight, juce::Point<int> lamp)
    {
        const auto pixel = strip.getPixelAt (lamp.x, frame * frameHeight + lamp.y);
        return pixel.getAlpha() == 255 && pixel.getBrightness() > 0.8f;
    }
}

TEST (EmbeddedImages, EveryImageDecodesAtItsSizeUnderItsIdentifierAndFileName)
{
    // Equal counts together with the lookups below mean the table covers every embedded resource,
    // each once.
    EXPECT_EQ (BinaryData::namedResourceListSize, (int) std::size (resources));

    for (auto& r : resources)
    {
        SCOPED_TRACE (r.identifier);

        int size = 0;
        // The name lookup must return the very same data pointer and report the size through its
        // out parameter.
        EXPECT_EQ (BinaryData::getNamedResource (r.identifier, size), r.data);
        EXPECT_EQ (size, r.size);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.identifier), r.fileName);

        // The module carries the committed file as it is now, not an older drawing of it.
        juce::MemoryBlock committed;
        // Compares byte for byte with the file of the same name in the source tree's Resources
        // folder.
        ASSERT_TRUE (juce::File (TONIVAR_SOURCE_TREE).getChildFile ("Resources").getChildFile (r.fileName).loadFileAsData (committed));
        EXPECT_TRUE (committed == juce::MemoryBlock (r.data, (size_t) r.size));

        // An 8-bit RGBA PNG, not interlaced: the IHDR chunk right after the signature says so.
        ASSERT_GT (r.size, 33);
        // Byte 12 follows the 8-byte signature and the 4-byte chunk length, so it begins the first
        // chunk's type.
        EXPECT_EQ (juce::String (r.data + 12, 4), "IHDR");
        // IHDR data starts at byte 16: width, height, then bit depth at 24, colour type at 25,
        // compression at 26, filter at 27 and interlace at 28.
        EXPECT_EQ ((int) bigEndian (r.data + 16), r.width);
        EXPECT_EQ ((int) bigEndian (r.data + 20), r.height);
        EXPECT_EQ ((int) r.data[24], 8) << "bit depth";
        EXPECT_EQ ((int) r.data[25], 6) << "colour type RGBA";
        EXPECT_EQ ((int) r.data[28], 0) << "interlace";

        const auto image = juce::ImageCache::getFromMemory (r.data, r.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), r.width);
        EXPECT_EQ (image.getHeight(), r.height);
        // A film strip needs whole frames; 96 rows over 6 frames gives 16 each.
        EXPECT_EQ (image.getHeight() % r.frames, 0) << "frames of equal height";
    }
}

TEST (EmbeddedImages, LampsAreLitInTheFramesTheirStatesShow)
{
    // Frames: normal off, normal on, pressed off, pressed on, mouse-over off, mouse-over on.
    struct Case { const char* what; const char* data; int size; int frames; juce::Point<int> lamp; std::vector<int> lit; };
    // Lit frames {1, 5} are normal-on and mouse-over-on only, so pressed-on frame 3 is dark. The
    // pop button lights its off frames 0 and 4, and the eight-frame indicators light only frame 2.
    const Case cases[] = {
        { "channel 1 green lamp, on frames", BinaryData::MIDI_1_png, BinaryData::MIDI_1_pngSize, 6, { 8, 8 }, { 1, 5 } },
        { "channel 16 green lamp, on frames", BinaryData::MIDI_16_png, BinaryData::MIDI_16_pngSize, 6, { 8, 8 }, { 1, 5 } },
        { "bypass orange lamp", BinaryData::MIDI_Bypass_png, BinaryData::MIDI_Bypass_pngSize, 6, { 8, 8 }, { 1, 5 } },
        { "ORCH lamp marks the off side", BinaryData::Orchestra_pop_button_10_png, BinaryData::Orchestra_pop_button_10_pngSize, 6, { 8, 8 }, { 0, 4 } },
        { "melodic cyan lamp", BinaryData::Melodic_button_blue_png, BinaryData::Melodic_button_blue_pngSize, 6, { 8, 8 }, { 1, 5 } },
        { "harmonic orange lamp", BinaryData::Harmonic_button_yellow_png, BinaryData::Harmonic_button_yellow_pngSize, 6, { 8, 8 }, { 1, 5 } },
        { "auto green lamp", BinaryData::Auto_button_green_png, BinaryData::Auto_button_green_pngSize, 6, { 8, 8 }, { 1, 5 } },
        { "mode keyswitch lamp", BinaryData::Mode_KS_png, BinaryData::Mode_KS_pngSize, 6, { 8, 8 }, { 1, 5 } },
        { "reset keyswitch lamp", BinaryData::Reset_KS_png, BinaryData::Reset_KS_pngSize, 6, { 8, 8 }, { 1, 5 } },
        { "auto keyswitch lamp", BinaryData::Auto_KS_png, BinaryData::Auto_KS_pngSize, 6, { 8, 8 }, { 1, 5 } },
        { "red indicator", BinaryData::Red_Lamp_13x13_indicator_lamp_8_small_png, BinaryData::Red_Lamp_13x13_indicator_lamp_8_small_pngSize, 8, { 5, 5 }, { 2 } },
        { "green indicator", BinaryData::Green_Lamp_13x13_indicator_lamp_8_small_png, BinaryData::Green_Lamp_13x13_indicator_lamp_8_small_pngSize, 8, { 5, 5 }, { 2 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto strip = juce::ImageCache::getFromMemory (c.data, c.size);
        // 96 / 6 = 16 for buttons, 80 / 8 = 10 for indicators.
        const auto frameHeight = strip.getHeight() / c.frames;
        for (int frame = 0; frame < c.frames; ++frame)
            EXPECT_EQ (lampLitAt (strip, frame, frameHeight, c.lamp), std::find (c.lit.begin(), c.lit.end(), frame) != c.lit.end())
                << "frame " << frame;
    }
}

TEST (EmbeddedImages, KnobPointerTurnsClockwiseFromSevenToFiveOClock)
{
    // The pointer follows the angles a rotary slider gives its range when dragged round: 216 degrees
    // clockwise from twelve o'clock at the minimum, 288 degrees further at the maximum.
    const auto strip = juce::ImageCache::getFromMemory (BinaryData::kolvan_knob_45x45_png, BinaryData::kolvan_knob_45x45_pngSize);

    // Frames 0 and 198 are the ends of the strip, and frame 99 is its middle.
    for (auto frame : { 0, 22, 99, 150, 198 })
    {
        SCOPED_TRACE ("frame " + juce::String (frame));
        juce::Point<float> sum;
        int count = 0;
        // Collects the bright, fully opaque pixels of one 45-by-45 frame to find the pointer's
        // centroid.
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 45; ++x)
                if (const auto pixel = strip.getPixelAt (x, frame * 45 + y); pixel.getAlpha() == 255 && pixel.getBrightness() > 0.8f)
                {
                    sum += { (float) x, (float) y };
                    ++count;
                }
        ASSERT_GT (count, 10) << "a bright pointer";

        // The centroid minus the frame's centre at (22.5, 22.5) points from the knob's axis
        // towards the pointer.
        const auto direction = sum / (float) count - juce::Point<float> (22.5f, 22.5f);
        // Image y grows downward, so -y points up. atan2 (x, up) then gives degrees clockwise from
        // twelve o'clock, from -180 to 180.
        const auto clockwiseFromTwelve = juce::radiansToDegrees (std::atan2 (direction.x, -direction.y));
        // 216 degrees clockwise is -144 here. Frame 0 gives -144, frame 99 gives 0, frame 198
        // gives 144, and frame 22 gives -144 + 32 = -112, each within 6 degrees.
        EXPECT_NEAR (clockwiseFromTwelve, -144.0f + 288.0f * (float) frame / 198.0f, 6.0f);
    }
}

TEST (EmbeddedImages, FaderCapRisesFromBottomToTopUnderTheMouse)
{
    // A vertical slider spreads its range from 12 pixels below the top to 12 above the bottom of the
    // 77-pixel frame; the cap's white index line sits where a click sets the value.
    struct Case { const char* what; const char* data; int size; int width; };
    const Case cases[] = {
        { "auto speed", BinaryData::Slider_32x77_pix_Volume_for_ZULP_thin_png, BinaryData::Slider_32x77_pix_Volume_for_ZULP_thin_pngSize, 32 },
        { "emotion", BinaryData::Slider_Vertical_75x77_Volume6_ZULP_png, BinaryData::Slider_Vertical_75x77_Volume6_ZULP_pngSize, 75 },
    };

    for (auto& c : cases)
    {
        const auto strip = juce::ImageCache::getFromMemory (c.data, c.size);
        for (auto frame : { 0, 66, 99, 198 })
        {
            SCOPED_TRACE (juce::String (c.what) + ", frame " + juce::String (frame));
            // The strict comparison below keeps the first of equally white rows.
            int whitestRow = -1, mostWhite = 0;
            for (int y = 0; y < 77; ++y)
            {
                int white = 0;
                // White means fully opaque with red, green and blue all at least 245.
                for (int x = 0; x < c.width; ++x)
                    if (const auto pixel = strip.getPixelAt (x, frame * 77 + y); pixel.getAlpha() == 255 && juce::jmin (pixel.getRed(), pixel.getGreen(), pixel.getBlue()) >= 245)
                        ++white;
                if (white > mostWhite)
                {
                    mostWhite = white;
                    whitestRow = y;
                }
            }
            // Row 65 is 12 above the 77-pixel frame's bottom and row 12 is 12 below its top. Frame
            // 99 expects 65 - 26.5 = 38.5, and frame 66 expects about 47.3, each within 1.5 rows.
            EXPECT_NEAR (whitestRow, 65.0 - 53.0 * frame / 198.0, 1.5);
        }
    }
}
