// The SVG piano roll.
#include "PianoRoll.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tonivar
{
namespace
{
// Deviation in cents at which a colour reaches full strength; colourForCents clamps anything
// further out to this strength.
constexpr double fullScaleCents = 20.0;

// Replaces the characters that would end a double-quoted attribute or open a tag, so the title and
// the tooltip text cannot break the SVG markup.
std::string escape (const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Always passes four doubles, so patterns with fewer conversions are called with trailing zeros.
// Output longer than 255 characters is cut off by snprintf.
std::string format (const char* pattern, double a, double b, double c, double d)
{
    char buffer[256];
    std::snprintf (buffer, sizeof buffer, pattern, a, b, c, d);
    return buffer;
}

// Pitch classes 1, 3, 6, 8 and 10 above C are black keys; for example, note 61 gives 1, which is
// black. Callers pass only 0 ... 127.
bool isBlackKey (int note)
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}
} // namespace

std::string colourForCents (int cents)
{
    // Worked example: 10 cents gives x = 0.5, so t = 0.5 towards red: 235 + (178 - 235) * 0.5 =
    // 206.5, which rounds to 207. The result is "#cf828b". At 0 the blue target is picked, but t =
    // 0 keeps it grey.
    const double x = std::clamp (cents / fullScaleCents, -1.0, 1.0);
    // From light grey (235, 235, 235) towards blue (33, 102, 172) or red (178, 24, 43).
    const int to[2][3] = { { 33, 102, 172 }, { 178, 24, 43 } };
    const auto& target = to[x > 0 ? 1 : 0];
    const double t = std::abs (x);
    // Eight bytes fit '#', six hex digits and the terminator; every component stays within 33 ...
    // 235, so each takes exactly two digits.
    char buffer[8];
    std::snprintf (buffer, sizeof buffer, "#%02x%02x%02x", (int) std::lround (235 + (target[0] - 235) * t),
                   (int) std::lround (235 + (target[1] - 235) * t), (int) std::lround (235 + (target[2] - 235) * t));
    return buffer;
}

std::string pianoRollSvg (const std::vector<NoteResult>& notes, const TuningContext& context, const std::string& title)
{
    // With no notes, the roll shows the octave from 60 to 72 and one second.
    int lowest = 60, highest = 72;
    // Starting at 1 second keeps the division below and the roll width away from zero.
    double end = 1.0;
    if (! notes.empty())
    {
        lowest = highest = notes.front().note;
        for (const auto& n : notes)
        {
            lowest = std::min (lowest, n.note);
            highest = std::max (highest, n.note);
            end = std::max (end, n.endSeconds);
        }
    }
    // Two spare rows on each side, kept within the MIDI range 0 ... 127.
    lowest = std::max (0, lowest - 2);
    highest = std::min (127, highest + 2);

    const double rowHeight = 16.0;
    // Aims at a roll about 1100 px wide. For example, 10 s gives 110 px/s, 2 s is raised to 240
    // (480 px), and 60 s is lowered to 40 (2400 px).
    const double pixelsPerSecond = std::clamp (1100.0 / end, 40.0, 240.0);
    const double left = 56.0, top = 48.0;
    const double rollWidth = end * pixelsPerSecond;
    const double rollHeight = (highest - lowest + 1) * rowHeight;
    const double width = left + rollWidth + 24.0;
    const double height = top + rollHeight + 110.0;
    // The highest note is at the top; the value is the upper edge of the note's row.
    const auto yOf = [&] (int note) { return top + (highest - note) * rowHeight; };

    std::string svg;
    svg += format ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
                   "font-family=\"sans-serif\">\n", width, height, width, height);
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + std::to_string ((int) left) + "\" y=\"28\" font-size=\"16\" font-weight=\"bold\">"
         + escape (title) + "</text>\n";

    // Keyboard rows: black keys shaded, every C named.
    for (int note = lowest; note <= highest; ++note)
    {
        const double y = yOf (note);
        if (isBlackKey (note))
            svg += format ("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#f1f1f4\"/>\n", left, y,
                           rollWidth, rowHeight);
        // A line under each C row marks the boundary between octaves.
        if (note % 12 == 0)
            svg += format ("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#c8c8d0\"/>\n", left,
                           y + rowHeight, left + rollWidth, y + rowHeight);
        // The lowest and highest rows are named too, so the range can be read even when it
        // contains no C.
        if (note % 12 == 0 || note == lowest || note == highest)
            svg += "<text x=\"" + std::to_string ((int) left - 6) + "\" y=\"" + std::to_string ((int) (y + rowHeight - 4))
                 + "\" font-size=\"11\" text-anchor=\"end\" fill=\"#444\">" + noteName (note) + "</text>\n";
    }

    // Seconds along the bottom.
    const int step = end > 30 ? 5 : 1;
    // Ticks every 5 s past 30 s, up to the whole second at or below the end.
    for (int s = 0; s <= (int) end; s += step)
    {
        const double x = left + s * pixelsPerSecond;
        svg += format ("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#e2e2e8\"/>\n", x, top, x, top + rollHeight);
        svg += "<text x=\"" + std::to_string ((int) x) + "\" y=\"" + std::to_string ((int) (top + rollHeight + 16))
             + "\" font-size=\"11\" text-anchor=\"middle\" fill=\"#444\">" + std::to_string (s) + " s</text>\n";
    }
    svg += format ("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" stroke=\"#999\"/>\n", left, top,
                   rollWidth, rollHeight);

    // The notes.
    for (const auto& n : notes)
    {
        const auto verdict = verdictFor (n, context);
        const double x = left + n.seconds * pixelsPerSecond;
        // At least 3 px wide, so that very short notes stay visible; the 1 px subtracted leaves a
        // gap between adjacent notes.
        const double w = std::max (3.0, (n.endSeconds - n.seconds) * pixelsPerSecond - 1.0);
        const double y = yOf (n.note) + 1.0;
        std::string fill = "white", stroke = "#555", dash, label;
        // Bars with a cents verdict are coloured and labelled with its text, keyswitches are
        // filled dark with "ks", and every other kind is a dashed white outline with no label.
        switch (verdict.kind)
        {
            case NoteVerdict::cents:
                fill = colourForCents (verdict.value);
                label = verdict.text();
                break;
            case NoteVerdict::keyswitch: fill = "#555"; label = "ks"; break;
            default: dash = " stroke-dasharray=\"3 2\""; stroke = "#888"; break;
        }
        svg += format ("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"3\" ", x, y, w, rowHeight - 2.0)
             + "fill=\"" + fill + "\" stroke=\"" + stroke + "\"" + dash + "><title>" + noteName (n.note) + " ch "
             + std::to_string (n.channel) + ": " + escape (verdict.text()) + "</title></rect>\n";
        // A label is drawn only where it fits at 8 px per character; for example, "+12" needs a
        // bar at least 24 px wide.
        if (! label.empty() && w >= 8.0 * (double) label.size())
        {
            // White text on the darker fills: keyswitches, and deviations of 12 cents or more,
            // which are at least 60 % of the way to full colour.
            const bool dark = verdict.kind == NoteVerdict::keyswitch || std::abs (verdict.value) >= 12;
            svg += format ("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" ", x + 4.0, y + rowHeight - 5.5, 0, 0)
                 + "fill=\"" + (dark ? "white" : "#222") + "\">" + escape (label) + "</text>\n";
        }
    }

    // The legend: the colour scale in cents, then the notes without a tuning.
    const double ly = top + rollHeight + 40.0;
    svg += "<text x=\"" + std::to_string ((int) left) + "\" y=\"" + std::to_string ((int) ly - 6)
         + "\" font-size=\"12\" fill=\"#222\">Deviation from equal temperament (cents)</text>\n";
    const double cell = 18.0;
    // 21 cells run from -20 to +20 in steps of 2, with numbers under -20, -10, 0, +10 and +20.
    for (int c = -20, i = 0; c <= 20; c += 2, ++i)
    {
        const double x = left + i * cell;
        svg += format ("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" ", x, ly, cell, 14.0) + "fill=\""
             + colourForCents (c) + "\"/>\n";
        if (c % 10 == 0)
            svg += "<text x=\"" + std::to_string ((int) (x + cell / 2)) + "\" y=\"" + std::to_string ((int) (ly + 28))
                 + "\" font-size=\"11\" text-anchor=\"middle\" fill=\"#444\">" + (c > 0 ? "+" : "") + std::to_string (c)
                 + "</text>\n";
    }
    // The key for the uncoloured bars starts 30 px after the 21st cell.
    const double kx = left + 21 * cell + 30.0;
    svg += format ("<rect x=\"%.1f\" y=\"%.1f\" width=\"28\" height=\"14\" rx=\"3\" fill=\"white\" stroke=\"#888\" "
                   "stroke-dasharray=\"3 2\"/>\n", kx, ly, 0, 0);
    svg += format ("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" fill=\"#444\">no tuning sent</text>\n", kx + 34, ly + 11, 0, 0);
    svg += format ("<rect x=\"%.1f\" y=\"%.1f\" width=\"28\" height=\"14\" rx=\"3\" fill=\"#555\"/>\n", kx + 140, ly, 0, 0);
    svg += format ("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" fill=\"#444\">keyswitch</text>\n", kx + 174, ly + 11, 0, 0);
    svg += "</svg>\n";
    return svg;
}
} // namespace tonivar
