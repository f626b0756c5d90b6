// The open-file queue (see open_file_queue.h). Main thread.
#include "storage/open_file_queue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/clocks.h"
#include "platform/collation.h"
#include "platform/key_state.h"
#include "platform/required_hook.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_file.h"

// Holds files waiting to be opened in a fixed array and works them off from the front. Files are
// appended at the end, either directly or after a filter on their extension or first bytes; a run
// sorts the array by path, lets the Fepper take its share, then maps each remaining entry to a
// command and carries it out. A run happens at once or when a timer call finds it due, with the
// FepList pass before the main pass. Each entry owns one reference to its script object, taken on
// queueing and dropped on removal. The hooks must be installed before entries are worked off.
OpenFileQueueRecord OpenFileQueue = {};

namespace {

// Empty until SetOpenFileQueueHooks fills it; the calls below fetch their hook through
// RequiredHook under its name.
OpenFileQueueHooks Installed{};

// The delay of a scheduled run, in hundredths of a second, and when the run is due (0: none asked).
constexpr uint32_t kScheduledDelay = 30;
uint32_t scheduledAt = 0;
// Whether a run is asked for is kept apart from its time, because the clock value can wrap and 0
// is then a valid due time.
bool scheduled = false;

// Several extensions may share a command, as .tif and .tiff do; the lookup takes the first row
// that matches.
struct KindRow {
    const char16_t* extension;
    int32_t command;
};
constexpr KindRow kKinds[] = {
    {u".bmp", kOpenCommandBitmap},      {u".tif", kOpenCommandTiff},      {u".tiff", kOpenCommandTiff},
    {u".pdf", kOpenCommandPdf},         {u".jpg", kOpenCommandJpeg},      {u".jpeg", kOpenCommandJpeg},
    {u".png", kOpenCommandPng},         {u".pcv", kOpenCommandPcv},       {u".odl", kOpenCommandProject},
    {u".mqn", kOpenCommandProject},     {u".fep", kOpenCommandProject},   {u".feplist", kOpenCommandFepList},
    {u".fepscript", kOpenCommandFepScript}, {u".ini", kOpenCommandDeviceConfig}, {u".wav", kOpenCommandWave},
    {u".ftb", kOpenCommandFtb},         {u".mp3", kOpenCommandMp3},       {u".flac", kOpenCommandFlac},
    {u".ogg", kOpenCommandOgg},         {u".oga", kOpenCommandOga},       {u".svp", kOpenCommandSvp},
    {u".m4a", kOpenCommandM4a},         {u".aac", kOpenCommandAac},       {u".mp4", kOpenCommandMp4},
    {u".mov", kOpenCommandMovie},       {u".qt", kOpenCommandMovie},      {u".m4v", kOpenCommandM4v},
    {u".avi", kOpenCommandAvi},         {u".cda", kOpenCommandCdAudio},   {u".aiff", kOpenCommandAiff},
    {u".aif", kOpenCommandAiff},        {u".mid", kOpenCommandMidi},
};

// The extensions a file from outside is queued for.
constexpr const char16_t* kQueuedExtensions[] = {
    u".wav", u".fep",  u".mp3", u".mid", u".flac", u".ogg", u".png", u".jpg", u".jpeg", u".ini", u".svp", u".aif",
    u".aiff", u".m4a", u".aac", u".mp4", u".m4v",  u".mov", u".qt",  u".avi", u".oga",  u".feplist", u".fepscript",
};

// The extension of path's file name (from its last '.'), or an empty text.
const char16_t* ExtensionOf(const char16_t* path) {
    // The file name is isolated first, so a dot in a folder does not count: "/a.b/song" has no
    // extension, while "/a/take.1.wav" gives ".wav". The result points into path and lives no
    // longer than it.
    const char16_t* name = path;
    for (const char16_t* c = path; *c != 0; ++c) {
        if (*c == u'/') name = c + 1;
    }
    const char16_t* dot = nullptr;
    for (const char16_t* c = name; *c != 0; ++c) {
        if (*c == u'.') dot = c;
    }
    return dot != nullptr ? dot : u"";
}

// The command id of an entry: its extension, its hint, or the sniffed kind; 0 for none.
int32_t EntryCommand(const OpenFileQueueEntry& entry) {
    // The first source that is not empty decides, even if its kind is unknown: "a.xyz" with the
    // hint ".wav" gives 0. The file itself is opened for sniffing only when both are empty.
    const char16_t* extension = ExtensionOf(entry.path);
    if (extension[0] != 0) return OpenCommandForExtension(extension);
    if (entry.extensionHint[0] != 0) return OpenCommandForExtension(entry.extensionHint);
    char16_t sniffed[kSniffedExtensionUnits] = {};
    SniffImageKind(entry.path, sniffed);
    return OpenCommandForExtension(sniffed);
}

// Clearing the pointer keeps a second call from dropping the same reference twice.
void ReleaseEntry(OpenFileQueueEntry& entry) {
    if (entry.scriptObject != nullptr) {
        RequiredHook(Installed.releaseScriptObject, "OpenFileQueueHooks.releaseScriptObject")(entry.scriptObject);
    }
    entry.scriptObject = nullptr;
}

// Removes the entry at index; the later ones move up.
void RemoveAt(uint32_t index) {
    if (index >= OpenFileQueue.count) return;
    ReleaseEntry(OpenFileQueue.entries[index]);
    // With 5 entries and index 1, the 3 entries at 2 to 4 move to 1 to 3 and slot 4 is cleared.
    // Without the clearing, slot 4 would keep a second copy of a script pointer that has only one
    // reference.
    const uint32_t later = OpenFileQueue.count - 1 - index;
    std::memmove(&OpenFileQueue.entries[index], &OpenFileQueue.entries[index + 1], later * sizeof(OpenFileQueueEntry));
    std::memset(&OpenFileQueue.entries[OpenFileQueue.count - 1], 0, sizeof(OpenFileQueueEntry));
    --OpenFileQueue.count;
}

void RemoveFirst() { RemoveAt(0); }

void EmptyQueue() {
    while (OpenFileQueue.count > 0) RemoveFirst();
}

// Sorts the entries by path with the collator; equal paths keep their order.
void SortQueue() {
    const uint32_t count = std::min(OpenFileQueue.count, kOpenFileQueueLimit);
    // Indices are sorted instead of the entries, which take over 4 KB each. The entries are then
    // copied once in the new order; as this only permutes them, every script reference keeps
    // exactly one owner and no hook is called.
    std::vector<uint32_t> order(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) {
        return _wcscoll(OpenFileQueue.entries[a].path, OpenFileQueue.entries[b].path) < 0;
    });
    std::vector<OpenFileQueueEntry> sorted(count);
    for (uint32_t i = 0; i < count; ++i) sorted[i] = OpenFileQueue.entries[order[i]];
    std::copy(sorted.begin(), sorted.end(), OpenFileQueue.entries);
}

// Relies on the ids 1709 to 1714 being contiguous: M4A, AAC, MP4, movie, M4V and AVI. A new
// command id placed in that range would be dropped as well.
bool IsDroppedKind(int32_t command) { return command >= kOpenCommandM4a && command <= kOpenCommandAvi; }

// Carries out one entry by its command id: project files join the FepList, FepList files are opened
// here; every other kind goes to the installed opener.
void OpenQueuedFileCommand(int32_t command, const OpenFileQueueEntry& entry, bool last) {
    if (command == kOpenCommandProject) {
        FepListAddFep(entry.path, 0, last, 0, false, false);
    } else if (command == kOpenCommandFepList) {
        OpenFepList(entry.path);
    } else {
        RequiredHook(Installed.openFile, "OpenFileQueueHooks.openFile")(command, &entry, last);
    }
}

}  // namespace

int32_t OpenCommandForExtension(const char16_t* extension) {
    if (extension == nullptr || extension[0] == 0) return 0;
    for (const KindRow& row : kKinds) {
        if (_wcsicoll(row.extension, extension) == 0) return row.command;
    }
    return 0;
}

void SniffImageKind(const char16_t* path, char16_t* extension) {
    if (extension == nullptr) return;
    // Terminated before anything can fail, so the caller gets an empty text on every early return.
    // The buffer must hold kSniffedExtensionUnits units.
    extension[0] = 0;
    if (path == nullptr) return;
    FILE* file = std::fopen(WideToUtf8(path).c_str(), "rb");
    if (file == nullptr) return;
    uint8_t b[4] = {};
    const size_t read = std::fread(b, 1, 4, file);
    std::fclose(file);
    if (read < 4) return;
    auto is = [&b](uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        return b[0] == b0 && b[1] == b1 && b[2] == b2 && b[3] == b3;
    };
    const char16_t* kind = nullptr;
    if (is(0xFF, 0xD8, 0xFF, 0xE0) || is(0xE0, 0xFF, 0xD8, 0xFF)) {
        kind = u".jpg";
    } else if (is(0x49, 0x49, 0x2A, 0x00) || is(0x00, 0x2A, 0x49, 0x49) || is(0x2A, 0x00, 0x4D, 0x4D)) {
        kind = u".tif";
    } else if (is(0x25, 0x50, 0x44, 0x46) || is(0x46, 0x44, 0x50, 0x25)) {
        kind = u".pdf";
    }
    if (kind != nullptr) WideCopy(extension, kSniffedExtensionUnits, kind);
}

void EmptyOpenFileQueue() { EmptyQueue(); }

void RemoveOpenFileQueueEntry(uint32_t index) { RemoveAt(index); }

void OpenFileQueueEntryExtension(const OpenFileQueueEntry& entry, char16_t* extension) {
    if (extension == nullptr) return;
    const char16_t* own = ExtensionOf(entry.path);
    // Unlike in EntryCommand, the hint goes through ExtensionOf here, so only the part from its
    // last dot is copied.
    if (own[0] == 0) own = entry.extensionHint[0] != 0 ? ExtensionOf(entry.extensionHint) : u"";
    if (own[0] != 0) {
        WideCopy(extension, kOpenFileQueuePathUnits, own);
        return;
    }
    char16_t sniffed[kSniffedExtensionUnits] = {};
    SniffImageKind(entry.path, sniffed);
    WideCopy(extension, kOpenFileQueuePathUnits, sniffed);
}

bool QueueFileToOpen(const char16_t* path, const char16_t* extensionHint, int32_t /*index*/, void* scriptObject,
                     uint32_t scriptId, uint16_t fepperSetting) {
    if (OpenFileQueue.count >= kOpenFileQueueLimit || path == nullptr) return false;
    OpenFileQueueEntry& entry = OpenFileQueue.entries[OpenFileQueue.count];
    // Also zeroes the duration, which is not set below.
    std::memset(&entry, 0, sizeof entry);
    WideCopy(entry.path, kOpenFileQueuePathUnits, path);
    if (extensionHint != nullptr) WideCopy(entry.extensionHint, kOpenFileQueuePathUnits, extensionHint);
    entry.scriptObject = scriptObject;
    // This reference is the one ReleaseEntry drops when the entry leaves the queue.
    if (scriptObject != nullptr) RequiredHook(Installed.retainScriptObject, "OpenFileQueueHooks.retainScriptObject")(scriptObject);
    entry.scriptId = scriptId;
    entry.fepperSetting = fepperSetting;
    ++OpenFileQueue.count;
    return true;
}

// True does not mean queued: a null path or an unwanted kind also returns true, even with a full
// queue. Only a wanted file that finds no room gives false.
bool OpenFileByExtension(const char16_t* path, bool* queued, bool* full) {
    if (queued != nullptr) *queued = false;
    if (full != nullptr) *full = OpenFileQueue.count >= kOpenFileQueueLimit;
    if (path == nullptr) return true;
    // Declared outside the block below because extension may point into it until the end.
    char16_t sniffed[kSniffedExtensionUnits] = {};
    const char16_t* extension = ExtensionOf(path);
    if (extension[0] == 0) {
        SniffImageKind(path, sniffed);
        extension = sniffed;
    }
    bool wanted = false;
    // This list is narrower than kKinds: .bmp, .tif and .pdf have commands but are not queued from
    // here, so a sniffed ".jpg" is accepted and a sniffed ".pdf" is not.
    for (const char16_t* kind : kQueuedExtensions) wanted = wanted || _wcsicoll(kind, extension) == 0;
    if (!wanted) return true;
    if (!QueueFileToOpen(path, nullptr, -1, nullptr, 0, 0)) return false;
    if (queued != nullptr) *queued = true;
    // Taken again after appending: the file that fills the last slot returns true with full set.
    if (full != nullptr) *full = OpenFileQueue.count >= kOpenFileQueueLimit;
    return true;
}

void OpenQueuedFiles(bool feplistPass) {
    if (OpenFileQueue.count == 0) return;
    if (RequiredHook(Installed.inputBusy, "OpenFileQueueHooks.inputBusy")()) return;
    SortQueue();
    if (!feplistPass) RequiredHook(Installed.fepperTakeFiles, "OpenFileQueueHooks.fepperTakeFiles")();
    while (OpenFileQueue.count > 0) {
        const OpenFileQueueEntry& first = OpenFileQueue.entries[0];
        const int32_t command = EntryCommand(first);
        if (command != 0) {
            // Given a.feplist, b.png and c.feplist, the FepList pass opens a and stops at b; the
            // main pass opens b and stops at c, which stays queued. Entries with command 0 skip
            // this test and are removed by either pass.
            if (feplistPass != (command == kOpenCommandFepList)) return;
            if (!IsDroppedKind(command)) {
                // The opener gets a copy because code it runs may change the queue's array. The
                // entry stays at index 0 meanwhile, keeping its script reference alive, and
                // RemoveFirst below relies on it still being there.
                const OpenFileQueueEntry copy = first;
                OpenQueuedFileCommand(command, copy, OpenFileQueue.count == 1);
            }
        }
        RemoveFirst();
        // Tested after the removal, so the current file is finished and only the waiting ones are
        // discarded.
        if (IsUserCancelKeyDown() != 0) {
            EmptyQueue();
            return;
        }
    }
}

// The delay is only compared with 0; any other value gives the same fixed wait. Asking again
// before the run is due moves the due time back, and 0 cancels a pending run by doing it now.
void ScheduleOpenQueuedFiles(int32_t delay) {
    if (delay == 0) {
        scheduled = false;
        OpenQueuedFiles(true);
        OpenQueuedFiles(false);
        return;
    }
    scheduledAt = GetTime100ths() + kScheduledDelay;
    scheduled = true;
}

void OpenQueuedFilesWhenDue(uint32_t now) {
    // The signed difference survives a wrap of the clock: asked at 0xFFFFFFE7, the run is due at
    // 5; a now of 0xFFFFFFF0 gives -21, not yet due, and a now of 7 gives 2, due.
    if (!scheduled || static_cast<int32_t>(now - scheduledAt) < 0) return;
    // Cleared before the passes, so a run scheduled while files are being opened is not lost.
    scheduled = false;
    OpenQueuedFiles(true);
    OpenQueuedFiles(false);
}

// Replaces the whole set, null members included; passing the returned set back restores the
// earlier one.
OpenFileQueueHooks SetOpenFileQueueHooks(OpenFileQueueHooks hooks) {
    const OpenFileQueueHooks previous = Installed;
    Installed = hooks;
    return previous;
}
