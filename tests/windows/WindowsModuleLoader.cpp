// Loads the Windows module "Belmara Tonivar.vst3" as a Windows VST3 host does and checks what
// such a host sees: the PE file (machine, exports, imports, version resource, manifest), the
// entry points, the factory and its two classes, the component's event buses, one processed
// block and the saved state. Built with the same MinGW-w64 toolchain as the module and run under
// wine. Prints one "ok"/"FAIL" line per check; exit 0 all passed, 1 a check failed, 2 no module.
#include "CheckReport.h"
#include "CheckedCreation.h"
#include "ExpectedIdentity.h"
#include "FactoryFields.h"
#include "HostObjects.h"
#include "InterfaceQueries.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace vst3check;

namespace
{

// Fixed block length and rate for checkProcessing: they go into setupProcessing as the maximum
// block and into ProcessData as the actual block, so the processed block is exactly as long as the
// maximum set up.
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Turns wide text into ASCII by stopping at the first zero and replacing each code unit at or
// above 0x80 with '?'. A null pointer gives an empty string, and L"Ä1" gives "?1". A string
// holding non-ASCII text therefore fails an exact comparison instead of matching by accident.
std::string narrow (const wchar_t* text)
{
    std::string result;
    for (; text != nullptr && *text != 0; ++text)
        result += *text < 0x80 ? (char) *text : '?';
    return result;
}

// Lowers a copy byte by byte. Passing each byte through unsigned char keeps bytes above 127 from
// reaching std::tolower as negative values. checkFile uses it to match library names regardless of
// the case they are stored in.
std::string lowerCase (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

// The 16 bytes a Windows module stores for an identifier in the 32-hex-digit notation: the first
// word and each 16-bit half of the second word little-endian, the last 8 bytes as written.
std::vector<unsigned char> comOrderBytes (const char* notation)
{
    // The notation must start with 32 hex digits and no separators. Each pair of characters
    // becomes one byte in text order; stoul throws on a pair that is not hex.
    std::vector<unsigned char> bytes (16);
    for (int i = 0; i < 16; ++i)
        bytes[(std::size_t) i] = (unsigned char) std::stoul (std::string (notation + 2 * i, 2), nullptr, 16);
    // Reversing bytes 0–3 and swapping 4–5 and 6–7 gives the little-endian layout of the first
    // three GUID fields. Example: text beginning 0123456789ABCDEF gives the bytes 67 45 23 01 AB
    // 89 EF CD, and the last 8 bytes are kept as written.
    std::swap (bytes[0], bytes[3]);
    std::swap (bytes[1], bytes[2]);
    std::swap (bytes[4], bytes[5]);
    std::swap (bytes[6], bytes[7]);
    return bytes;
}

// Compares the raw 16 bytes of the TUID with that layout, so a class ID whose text matches but
// whose bytes are ordered differently still fails.
bool storedInComOrder (const TUID id, const char* notation)
{
    return std::memcmp (id, comOrderBytes (notation).data(), 16) == 0;
}

// Maps a normalized velocity back to 0–127 by rounding to nearest. A velocity sent as 102/127
// comes back as 102 despite float error, where truncation could give 101.
int midiVelocity (float velocity)
{
    return (int) std::lround (velocity * 127.0f);
}

//==============================================================================
// The PE file as the Windows loader mapped it.
struct Image
{
    // The HMODULE returned by LoadLibraryW is the base address of the mapped image. Image reads
    // headers and tables in place, so the module must stay loaded while an Image is used.
    HMODULE module;

    const unsigned char* base() const { return reinterpret_cast<const unsigned char*> (module); }
    const IMAGE_NT_HEADERS64* headers() const
    {
        // e_lfanew is the offset of the NT headers from the base. The Machine and Magic fields
        // that checkFile tests first sit at the same offsets in the 32-bit layout, so that test is
        // meaningful before the 64-bit view is known to fit.
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base());
        return reinterpret_cast<const IMAGE_NT_HEADERS64*> (base() + dos->e_lfanew);
    }
    // The index is an IMAGE_DIRECTORY_ENTRY_* constant. The data directory array lies at a
    // different offset in PE32, so this is only right for a PE32+ image.
    const IMAGE_DATA_DIRECTORY& directory (int index) const { return headers()->OptionalHeader.DataDirectory[index]; }
    // Table positions in the headers are RVAs relative to the mapped base, so adding them to
    // base() works for the loaded image, not for raw file offsets.
    template <typename T>
    const T* at (DWORD rva) const { return reinterpret_cast<const T*> (base() + rva); }

    // Reads the export name table: NumberOfNames RVAs, each pointing at a zero-terminated name.
    // Exports reachable only by ordinal never appear. With no export directory the result is
    // empty, and the names are sorted so the comparison in checkFile does not depend on table
    // order.
    std::vector<std::string> exportNames() const
    {
        std::vector<std::string> names;
        const auto& dir = directory (IMAGE_DIRECTORY_ENTRY_EXPORT);
        if (dir.VirtualAddress == 0)
            return names;
        const auto* exports = at<IMAGE_EXPORT_DIRECTORY> (dir.VirtualAddress);
        const auto* nameRvas = at<DWORD> (exports->AddressOfNames);
        for (DWORD i = 0; i < exports->NumberOfNames; ++i)
            names.push_back (at<char> (nameRvas[i]));
        std::sort (names.begin(), names.end());
        return names;
    }

    // Walks the import descriptors up to the one whose Name is 0, then the delay-load descriptors
    // up to DllNameRVA 0. Names come back as stored, regular imports first, without sorting or
    // removing duplicates.
    std::vector<std::string> importedLibraries() const
    {
        std::vector<std::string> names;
        const auto& dir = directory (IMAGE_DIRECTORY_ENTRY_IMPORT);
        if (dir.VirtualAddress == 0)
            return names;
        for (const auto* entry = at<IMAGE_IMPORT_DESCRIPTOR> (dir.VirtualAddress); entry->Name != 0; ++entry)
            names.push_back (at<char> (entry->Name));
        const auto& delayed = directory (IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
        if (delayed.VirtualAddress != 0)
            for (const auto* entry = at<IMAGE_DELAYLOAD_DESCRIPTOR> (delayed.VirtualAddress); entry->DllNameRVA != 0; ++entry)
                names.push_back (at<char> (entry->DllNameRVA));
        return names;
    }
};

void checkFile (const Image& image, const std::wstring& modulePath)
{
    // Each check reports and carries on. Only a failed version-info read or a missing manifest
    // resource ends checkFile early.
    const auto* headers = image.headers();
    check (headers->FileHeader.Machine == IMAGE_FILE_MACHINE_AMD64 && headers->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC,
           "PE32+ image for x64");
    check ((headers->FileHeader.Characteristics & IMAGE_FILE_DLL) != 0, "dynamic library");

    std::string exports;
    for (const auto& name : image.exportNames())
        exports += (exports.empty() ? "" : ", ") + name;
    // The sorted names are joined with ", ", so any extra, missing or renamed export changes the
    // string and fails the check. The failure line shows what was found.
    check (exports == "ExitDll, GetPluginFactory, InitDll", "exports exactly " + exports);

    // Every library the module needs must come with Windows: none of MinGW's runtime DLLs, nothing
    // that is not in the system folder.
    wchar_t systemFolder[MAX_PATH] {};
    GetSystemDirectoryW (systemFolder, MAX_PATH);
    std::string imports, foreign;
    for (const auto& name : image.importedLibraries())
    {
        imports += (imports.empty() ? "" : " ") + name;
        const auto lower = lowerCase (name);
        std::wstring inSystem = std::wstring (systemFolder) + L"\\" + std::wstring (name.begin(), name.end());
        // Names starting with "lib", containing "pthread", or equal to zlib1.dll count as foreign
        // even if a copy sits in the system folder. rfind with position 0 is a starts-with test.
        const bool mingwRuntime = lower.rfind ("lib", 0) == 0 || lower.find ("pthread") != std::string::npos || lower == "zlib1.dll";
        // GetFileAttributesW returns INVALID_FILE_ATTRIBUTES when no file of that name is in the
        // system folder. The name is widened char by char, which is exact for ASCII library names.
        if (mingwRuntime || GetFileAttributesW (inSystem.c_str()) == INVALID_FILE_ATTRIBUTES)
            foreign += " " + name;
    }
    std::printf ("   imports: %s\n", imports.c_str());
    // Passing needs at least one import and no foreign one. The failure text lists each foreign
    // name after a space.
    check (! imports.empty() && foreign.empty(), "imports system libraries only" + (foreign.empty() ? std::string() : ", not:" + foreign));

    // The version resource: US English, code page 1252, file version 1.0.0.0 and the five strings.
    const auto usEnglish = MAKELANGID (LANG_ENGLISH, SUBLANG_ENGLISH_US);
    // Type 16 is the version resource type and VS_VERSION_INFO its ID. FindResourceExW finds it
    // only if it is stored in exactly this language.
    check (FindResourceExW (image.module, MAKEINTRESOURCEW (16), MAKEINTRESOURCEW (VS_VERSION_INFO), usEnglish) != nullptr,
           "version resource in US English");
    DWORD ignored = 0;
    // GetFileVersionInfoSizeW returns 0 on failure. The && then stops GetFileVersionInfoW from
    // being called on an empty buffer.
    const auto size = GetFileVersionInfoSizeW (modulePath.c_str(), &ignored);
    std::vector<unsigned char> version (size);
    // check returns its condition, so it also guards the code after it. Everything below reads
    // this buffer.
    if (! check (size > 0 && GetFileVersionInfoW (modulePath.c_str(), 0, size, version.data()), "GetFileVersionInfo"))
        return;

    VS_FIXEDFILEINFO* fixedInfo = nullptr;
    UINT length = 0;
    // The "\\" query yields a pointer into `version`, valid while that vector lives. The length
    // test rejects a block too short to hold the structure.
    if (check (VerQueryValueW (version.data(), L"\\", reinterpret_cast<void**> (&fixedInfo), &length) && length >= sizeof (VS_FIXEDFILEINFO),
               "fixed file information"))
    {
        char text[64];
        std::snprintf (text, sizeof text, "%u.%u.%u.%u", (unsigned) HIWORD (fixedInfo->dwFileVersionMS), (unsigned) LOWORD (fixedInfo->dwFileVersionMS),
                       (unsigned) HIWORD (fixedInfo->dwFileVersionLS), (unsigned) LOWORD (fixedInfo->dwFileVersionLS));
        check (std::string (text) == std::string (expected::version) + ".0", std::string ("fixed file version ") + text);
        check (fixedInfo->dwProductVersionMS == 0 && fixedInfo->dwProductVersionLS == 0, "fixed product version 0");
        check (fixedInfo->dwFileOS == 0 && fixedInfo->dwFileType == 0, "fixed file OS and file type 0");
    }

    WORD* translation = nullptr;
    // The translation table is a list of (language, code page) WORD pairs. A length of 4 bytes
    // means exactly one pair.
    if (check (VerQueryValueW (version.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&translation), &length), "translation table"))
        check (length == 4 && translation[0] == 0x0409 && translation[1] == 1252, "translation US English, code page 1252");

    struct Text
    {
        const wchar_t* name;
        std::string value;
    };
    // Each string is read as wide text and narrowed, then compared exactly. FileVersion is
    // compared with expected::version as it stands, unlike the four-part fixed version.
    const Text texts[] {
        { L"CompanyName", expected::vendor },
        { L"FileDescription", expected::productName },
        { L"FileVersion", expected::version },
        { L"ProductName", expected::productName },
        { L"ProductVersion", expected::version },
    };
    for (const auto& want : texts)
    {
        wchar_t* value = nullptr;
        // The block name is the hexadecimal language and code page that the translation table
        // check expects. A module storing its strings under any other block reports "(missing)".
        const auto path = std::wstring (L"\\StringFileInfo\\040904E4\\") + want.name;
        const auto found = VerQueryValueW (version.data(), path.c_str(), reinterpret_cast<void**> (&value), &length) && value != nullptr;
        const auto read = found ? narrow (value) : std::string ("(missing)");
        check (read == want.value, "version string " + narrow (want.name) + " \"" + read + "\"");
    }

    // The manifest a DLL carries: resource 2, execution level asInvoker, no UI access.
    const auto manifestResource = FindResourceExW (image.module, MAKEINTRESOURCEW (24), MAKEINTRESOURCEW (2), usEnglish);
    // Type 24 is the manifest resource type, in the same language as the version resource.
    // Returning here is harmless because the manifest checks are the last part of checkFile.
    if (! check (manifestResource != nullptr, "manifest resource 2"))
        return;
    // The resource lives in the mapped image and needs no freeing. It is not zero-terminated, so
    // its text is copied by SizeofResource bytes.
    const auto* manifestBytes = static_cast<const char*> (LockResource (LoadResource (image.module, manifestResource)));
    const std::string manifest (manifestBytes, SizeofResource (image.module, manifestResource));
    // Finds the first "<requestedExecutionLevel", then the first " name=" after it. Whatever
    // character follows the '=' is taken as the quote, and the value runs to its next occurrence.
    // For ` level="asInvoker"`: at is the space, at+len+2 is the quote, and start is at+len+3.
    // With no closing quote, substr takes the rest of the text.
    const auto attribute = [&] (const std::string& name) {
        const auto element = manifest.find ("<requestedExecutionLevel");
        const auto at = element == std::string::npos ? element : manifest.find (" " + name + "=", element);
        if (at == std::string::npos)
            return std::string ("(missing)");
        const auto quote = manifest[at + name.size() + 2];
        const auto start = at + name.size() + 3;
        return manifest.substr (start, manifest.find (quote, start) - start);
    };
    // attribute is evaluated twice, once to compare and once to put the found value in the report
    // line.
    check (attribute ("level") == "asInvoker", "manifest execution level \"" + attribute ("level") + "\"");
    check (attribute ("uiAccess") == "false", "manifest UI access \"" + attribute ("uiAccess") + "\"");
}

//==============================================================================
void checkFactory (IPluginFactory* factory)
{
    PFactoryInfo info {};
    check (factory->getFactoryInfo (&info) == kResultOk, "getFactoryInfo");
    check (fixed (info.vendor, sizeof (info.vendor)) == expected::vendor, "factory vendor \"" + fixed (info.vendor, sizeof (info.vendor)) + "\"");
    check (fixed (info.url, sizeof (info.url)) == expected::webAddress, "factory web address \"" + fixed (info.url, sizeof (info.url)) + "\"");
    check (fixed (info.email, sizeof (info.email)) == expected::email, "factory e-mail \"" + fixed (info.email, sizeof (info.email)) + "\"");
    check (zeroPadded (info.vendor, sizeof (info.vendor)) && zeroPadded (info.url, sizeof (info.url)) && zeroPadded (info.email, sizeof (info.email)),
           "factory vendor, web address and e-mail fields zero after their text");
    check (info.flags == expected::factoryFlags, "factory flags " + std::to_string (info.flags));
    // countClasses is called again only to show the actual count in the report.
    check (factory->countClasses() == expected::classCount, "countClasses " + std::to_string (factory->countClasses()));

    // Both extra factory interfaces are released at the end of this function, in reverse order of
    // the queries.
    auto* factory2 = query<IPluginFactory2> (factory);
    auto* factory3 = query<IPluginFactory3> (factory);
    check (factory2 != nullptr && factory3 != nullptr, "IPluginFactory2 and IPluginFactory3");

    // Stopping at the smaller count keeps an extra class in the module from indexing past
    // expected::classes. A module with fewer classes is already failed by the count check above.
    for (int32 i = 0; i < factory->countClasses() && i < expected::classCount; ++i)
    {
        const auto& want = expected::classes[i];
        const auto prefix = "class " + std::to_string (i) + " ";

        // Each class is read through up to three calls. The second and third are made only if the
        // factory offers that interface, and every form must agree on category, name and class ID.
        PClassInfo info1 {};
        if (check (factory->getClassInfo (i, &info1) == kResultOk, prefix + "getClassInfo"))
        {
            check (fixed (info1.category, sizeof (info1.category)) == want.category, prefix + "category \"" + fixed (info1.category, sizeof (info1.category)) + "\"");
            check (fixed (info1.name, sizeof (info1.name)) == expected::productName, prefix + "name \"" + fixed (info1.name, sizeof (info1.name)) + "\"");
            check (info1.cardinality == expected::cardinality, prefix + "cardinality many instances");
            check (classIdText (info1.cid) == want.classId, prefix + "class ID " + classIdText (info1.cid));
            // A matching text alone leaves the stored byte order unchecked. This compares the 16
            // bytes with the layout comOrderBytes builds.
            check (storedInComOrder (info1.cid, want.classId), prefix + "class ID stored in COM order");
        }

        PClassInfo2 info2 {};
        if (factory2 != nullptr && check (factory2->getClassInfo2 (i, &info2) == kResultOk, prefix + "getClassInfo2"))
        {
            check (fixed (info2.category, sizeof (info2.category)) == want.category && fixed (info2.name, sizeof (info2.name)) == expected::productName,
                   prefix + "info2 category and name");
            check (fixed (info2.subCategories, sizeof (info2.subCategories)) == expected::subCategories,
                   prefix + "info2 sub-categories \"" + fixed (info2.subCategories, sizeof (info2.subCategories)) + "\"");
            check (fixed (info2.vendor, sizeof (info2.vendor)) == expected::vendor, prefix + "info2 vendor \"" + fixed (info2.vendor, sizeof (info2.vendor)) + "\"");
            check (fixed (info2.version, sizeof (info2.version)) == expected::version, prefix + "info2 version \"" + fixed (info2.version, sizeof (info2.version)) + "\"");
            check (info2.classFlags == (uint32) expected::classFlags, prefix + "info2 class flags " + std::to_string (info2.classFlags));
            check (info2.cardinality == expected::cardinality && storedInComOrder (info2.cid, want.classId), prefix + "info2 cardinality and class ID");
            // The SDK version is printed for information only and never checked.
            std::printf ("   %sSDK version \"%s\"\n", prefix.c_str(), fixed (info2.sdkVersion, sizeof (info2.sdkVersion)).c_str());
        }

        PClassInfoW infoW {};
        if (factory3 != nullptr && check (factory3->getClassInfoUnicode (i, &infoW) == kResultOk, prefix + "getClassInfoUnicode"))
        {
            check (fixed (infoW.category, sizeof (infoW.category)) == want.category, prefix + "unicode category");
            // Name, vendor and version are UTF-16 arrays in PClassInfoW, so they are read by
            // element count from the SDK size constants. Category and sub-categories stay char
            // arrays and use sizeof.
            check (toAscii (infoW.name, PClassInfo::kNameSize) == expected::productName, prefix + "unicode name \"" + toAscii (infoW.name, PClassInfo::kNameSize) + "\"");
            check (fixed (infoW.subCategories, sizeof (infoW.subCategories)) == expected::subCategories, prefix + "unicode sub-categories");
            check (toAscii (infoW.vendor, PClassInfo2::kVendorSize) == expected::vendor, prefix + "unicode vendor");
            check (toAscii (infoW.version, PClassInfo2::kVersionSize) == expected::version, prefix + "unicode version");
            check (infoW.classFlags == (uint32) expected::classFlags && infoW.cardinality == expected::cardinality, prefix + "unicode class flags and cardinality");
            check (storedInComOrder (infoW.cid, want.classId), prefix + "unicode class ID");
        }
    }

    if (factory3 != nullptr)
        factory3->release();
    if (factory2 != nullptr)
        factory2->release();
}

//==============================================================================
void checkBuses (Vst::IComponent* component)
{
    using namespace Vst;
    // The component may have no audio buses and exactly one event bus in each direction.
    check (component->getBusCount (kAudio, kInput) == 0 && component->getBusCount (kAudio, kOutput) == 0, "no audio buses");
    check (component->getBusCount (kEvent, kInput) == 1 && component->getBusCount (kEvent, kOutput) == 1, "one event input bus, one event output bus");

    struct Bus
    {
        BusDirection direction;
        const char* name;
    };
    // Only bus index 0 is inspected in each direction. A failed getBusInfo skips the remaining
    // checks for that direction, activation included.
    for (const auto& want : { Bus { kInput, expected::eventInputName }, Bus { kOutput, expected::eventOutputName } })
    {
        BusInfo info {};
        const std::string what = std::string ("event ") + (want.direction == kInput ? "input" : "output") + " bus ";
        if (! check (component->getBusInfo (kEvent, want.direction, 0, info) == kResultOk, what + "getBusInfo"))
            continue;
        // 128 is the element count of BusInfo's UTF-16 name array.
        check (toAscii (info.name, 128) == want.name, what + "name \"" + toAscii (info.name, 128) + "\"");
        check (info.mediaType == kEvent && info.direction == want.direction && info.busType == kMain, what + "event, main");
        check (info.channelCount == expected::eventBusChannels, what + "channels " + std::to_string (info.channelCount));
        check (info.flags == BusInfo::kDefaultActive, what + "active by default");
        // main calls checkBuses before checkProcessing, so both event buses are activated while
        // the component is still inactive.
        check (component->activateBus (kEvent, want.direction, 0, true) == kResultOk, what + "activateBus");
    }
}

// One block with the reference note-on. Out come the stretch-value broadcast, the stretch-off
// broadcast (a note-on on the transmitter note and its velocity-0 twin on each channel in turn),
// then the note's tuning on its own channel.
void checkProcessing (Vst::IComponent* component, Vst::IAudioProcessor* processor)
{
    using namespace Vst;
    // The fields are, in order, process mode, sample size, maximum samples per block and sample
    // rate.
    ProcessSetup setup { kRealtime, kSample32, blockSize, sampleRate };
    check (processor->setupProcessing (setup) == kResultOk, "setupProcessing(realtime, 32-bit, 512, 48000)");
    check (component->setActive (true) == kResultOk, "setActive(true)");
    // A processor without its own setProcessing may answer kNotImplemented, which is accepted here
    // as in the stop below.
    const auto started = processor->setProcessing (true);
    check (started == kResultOk || started == kNotImplemented, "setProcessing(true)");

    EventList input (16);
    EventList output (4096);
    Event note {};
    note.type = Event::kNoteOnEvent;
    note.sampleOffset = expected::referenceSampleOffset;
    note.noteOn.channel = (int16) expected::referenceChannel;
    note.noteOn.pitch = (int16) expected::referencePitch;
    // Velocity is normalized by 127. midiVelocity rounds it back, so the expected MIDI velocity
    // survives the float round trip. noteId -1 attaches no note ID.
    note.noteOn.velocity = (float) expected::referenceVelocity / 127.0f;
    note.noteOn.noteId = -1;
    input.addEvent (note);

    // Only the sample rate is set; every other field of the context stays zero.
    ProcessContext context {};
    context.sampleRate = sampleRate;
    // With no audio buses, the bus counts and buffers are left as ProcessData's constructor sets
    // them.
    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = blockSize;
    data.inputEvents = &input;
    data.outputEvents = &output;
    data.processContext = &context;
    check (processor->process (data) == kResultOk, "process one block with a note-on");

    struct Message
    {
        int channel, pitch, velocity, sampleOffset;
        bool operator== (const Message& other) const
        {
            return channel == other.channel && pitch == other.pitch && velocity == other.velocity && sampleOffset == other.sampleOffset;
        }
    };
    // For each of the two broadcast values and each channel 0–15 a pair is expected: that
    // velocity, then 0, on the transmitter note at the reference offset. That gives 2 × 16 × 2 =
    // 64 events, and the tuning pair makes 66.
    std::vector<Message> wanted;
    for (const auto value : { expected::stretchValueBroadcast, expected::stretchOffBroadcast })
        for (int channel = 0; channel < 16; ++channel)
        {
            wanted.push_back ({ channel, expected::transmitterNote, value, expected::referenceSampleOffset });
            wanted.push_back ({ channel, expected::transmitterNote, 0, expected::referenceSampleOffset });
        }
    wanted.push_back ({ expected::referenceChannel, expected::transmitterNote, expected::referenceTuningVelocity, expected::referenceSampleOffset });
    wanted.push_back ({ expected::referenceChannel, expected::transmitterNote, 0, expected::referenceSampleOffset });

    // A velocity-0 note-on leaves the framework's wrapper as a note-off with velocity 0.
    std::vector<Message> received;
    // Events of any other type are recorded with channel, pitch and velocity -1, so they still
    // count and fail the comparison instead of vanishing.
    for (const auto& e : output.all())
        if (e.type == Event::kNoteOnEvent)
            received.push_back ({ e.noteOn.channel, e.noteOn.pitch, midiVelocity (e.noteOn.velocity), e.sampleOffset });
        else if (e.type == Event::kNoteOffEvent)
            received.push_back ({ e.noteOff.channel, e.noteOff.pitch, midiVelocity (e.noteOff.velocity), e.sampleOffset });
        else
            received.push_back ({ -1, -1, -1, e.sampleOffset });

    // The sizes are checked on their own so the report shows both counts when the sequences
    // differ.
    check (received.size() == wanted.size(), "output events " + std::to_string (received.size()) + ", " + std::to_string (wanted.size()) + " wanted");
    check (received == wanted, "stretch broadcasts, then on channel " + std::to_string (expected::referenceChannel + 1) + " the transmitter note with velocity "
                                   + std::to_string (expected::referenceTuningVelocity) + " and with velocity 0");
    if (! received.empty())
    {
        // The second-to-last message is the tuning note-on, because the last one is its velocity-0
        // twin. The channel is printed 1-based.
        const auto& last = received.size() >= 2 ? received[received.size() - 2] : received.back();
        std::printf ("   tuning message: channel %d, note %d, velocity %d\n", last.channel + 1, last.pitch, last.velocity);
    }

    // The shutdown undoes the start in reverse order: processing off first, then setActive(false).
    const auto stopped = processor->setProcessing (false);
    check (stopped == kResultOk || stopped == kNotImplemented, "setProcessing(false)");
    check (component->setActive (false) == kResultOk, "setActive(false)");
}

// The saved state: the plug-in's own bytes, then possibly the wrapper's private data, which ends
// in its size (8 bytes, little-endian) and the marker "JUCEPrivateData".
void checkState (Vst::IComponent* component)
{
    MemoryStream saved;
    if (! check (component->getState (&saved) == kResultOk, "getState"))
        return;
    const auto& bytes = saved.data();
    std::size_t pluginBytes = bytes.size();
    const std::string marker = "JUCEPrivateData";
    // A trailer is assumed only if the state is at least the marker plus 16 bytes long and ends
    // with the marker. The size field is the 8 bytes just before the marker, read in host byte
    // order, which is little-endian on x64.
    if (bytes.size() >= marker.size() + 16 && std::equal (marker.begin(), marker.end(), bytes.end() - (std::ptrdiff_t) marker.size()))
    {
        unsigned long long privateSize = 0;
        std::memcpy (&privateSize, bytes.data() + bytes.size() - marker.size() - 8, 8);
        // The trailer covers the private data, 8 more bytes, the size and the marker. For 300
        // bytes in all and privateSize 100, the trailer is 100+8+8+15 = 131, leaving 169 bytes for
        // the plug-in. A trailer larger than the whole state yields 0.
        const auto trailer = privateSize + 8 + 8 + marker.size();
        pluginBytes = trailer <= bytes.size() ? bytes.size() - (std::size_t) trailer : 0;
    }
    check (pluginBytes == (std::size_t) expected::pluginStateSize,
           "saved state holds " + std::to_string (pluginBytes) + " bytes of the plug-in's own (" + std::to_string (bytes.size()) + " in all)");

    // The complete saved bytes, trailer included, are handed back, as a host restoring a session
    // would do.
    MemoryStream restore (bytes);
    check (component->setState (&restore) == kResultOk, "setState with the saved state");
}

} // namespace

// Returns 2 for wrong usage, a module that fails to load, missing entry points or a null factory;
// otherwise it returns the report's result.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: tonivar_windows_loader <folder of the \"Belmara Tonivar.vst3\" bundle>\n");
        return 2;
    }

    // The module sits in the bundle's x64 folder and has the bundle's name.
    std::string bundle = argv[1];
    // Trailing separators are stripped first so the last path component is the bundle name. With
    // no separator left, npos + 1 wraps to 0 and the whole string is the name. For example,
    // "C:\\b\\X.vst3\\" gives C:\\b\\X.vst3\\Contents\\x86_64-win\\X.vst3.
    while (! bundle.empty() && (bundle.back() == '\\' || bundle.back() == '/'))
        bundle.pop_back();
    const auto name = bundle.substr (bundle.find_last_of ("\\/") + 1);
    const auto modulePathText = bundle + "\\Contents\\x86_64-win\\" + name;
    // The path is widened byte by byte, which is exact only for ASCII paths.
    const std::wstring modulePath (modulePathText.begin(), modulePathText.end());

    // LoadLibraryW already runs the module's DLL entry point, so the file checks that follow
    // happen before InitDll but after that code has run.
    const auto module = LoadLibraryW (modulePath.c_str());
    if (! check (module != nullptr, "LoadLibrary " + modulePathText))
    {
        std::fprintf (stderr, "error %lu\n", GetLastError());
        return 2;
    }
    checkFile (Image { module }, modulePath);

    using InitFunction = bool (*)();
    using FactoryFunction = IPluginFactory* (PLUGIN_API*)();
    // The entry points are cast through void* to their function types. On x64 there is a single
    // calling convention, so typing InitDll and ExitDll without PLUGIN_API matches.
    const auto initDll = reinterpret_cast<InitFunction> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    const auto exitDll = reinterpret_cast<InitFunction> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));
    const auto getFactory = reinterpret_cast<FactoryFunction> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));
    if (! check (initDll != nullptr && exitDll != nullptr && getFactory != nullptr, "GetProcAddress InitDll, ExitDll, GetPluginFactory"))
        return 2;
    // InitDll runs before GetPluginFactory, and ExitDll only after the factory is released.
    check (initDll(), "InitDll returns true");

    auto* factory = getFactory();
    if (! check (factory != nullptr, "GetPluginFactory"))
        return 2;
    // Later calls hand out the same factory with one more reference.
    auto* again = getFactory();
    // Releasing the second reference leaves only the one from the first call, which is released at
    // the end of main.
    check (again == factory, "a second GetPluginFactory returns the same factory");
    if (again != nullptr)
        again->release();

    checkFactory (factory);

    HostApplication host;
    // The component is created for the first class ID, with the second class's ID passed as well.
    if (auto* component = createCheckedComponent (*factory, host, expected::classes[0].classId, expected::classes[1].classId))
    {
        checkBuses (component);
        // The processor reference lives only in this block and is released right after use.
        if (auto* processor = query<Vst::IAudioProcessor> (component); check (processor != nullptr, "IAudioProcessor"))
        {
            checkProcessing (component, processor);
            processor->release();
        }
        // The state is read after processing has stopped and the component is inactive again.
        checkState (component);

        // Teardown runs in reverse order of setup: terminate, release the component and then the
        // factory, ExitDll, and FreeLibrary last, since every object's code lives in the module.
        check (component->terminate() == kResultOk, "component terminate");
        component->release();
    }

    factory->release();
    check (exitDll(), "ExitDll returns true");
    check (FreeLibrary (module) != 0, "FreeLibrary");

    // The report's result is the exit code: 0 if every check passed, 1 if any failed.
    return finishReport();
}
