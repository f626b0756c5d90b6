// The FepScript editor's reference and descriptions (see fep_script_reference.h). Relies on the editor
// window's SendScintilla, the text aids' hover state, the scripting side's completions, the platform
// timers and file layer, and the information window. Main thread only.
#include "scripting/editor/fep_script_reference.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/file_layer.h"
#include "platform/folders.h"
#include "platform/timers.h"
#include "scripting/editor/fep_script_call_tips.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_info_window.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "scripting/editor/text_edit_messages.h"
#include "scripting/host/script_bridge.h"

// Finds the description of a completion item or hovered word and works out where its window goes.
// SetCompletionLists keeps items and full names in parallel, so an index found among the items
// selects the name that LoadFepScriptReference looks up in the parsed CSV. HoverTimerFired fetches
// fresh lists from the scripting side first, whereas ShowCompletionDescription relies on lists
// already set. Both pass the remarks to ShowFepScriptInfo, which comes back to PlaceInfoWindow for
// the frame. The lists and the hovered word's range are shared state: replacing the lists changes
// what an index means.
std::string CompletionItems;
std::string CompletionNames;
int32_t CompletionCount = 0;

namespace {

constexpr size_t kLineCapacity = 4096;
constexpr size_t kMostFields = 16;
constexpr size_t kNameCapacity = 256;
// The information window divides its measured height by the same value to get a line count, so
// both constants have to stay equal.
constexpr int32_t kInfoLineHeight = 21;

std::vector<FepScriptReferenceEntry> Reference;
// Stays false while the file cannot be opened, which makes the next lookup try again; once true,
// Reference is not replaced.
bool ReferenceLoaded = false;

intptr_t Send(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0) {
    return SendScintilla(message, static_cast<uintptr_t>(wParam), lParam);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string WithoutQuotes(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

// Quotes switch the quoted state but stay in the field for WithoutQuotes to remove: a,"b,c",d
// gives a, "b,c" and d. Once 16 fields exist, further commas are kept as text. An empty line gives
// one empty field.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted && fields.size() < kMostFields) {
            fields.emplace_back();
            continue;
        }
        fields.back() += c;
    }
    return fields;
}

// The cast matters because isalnum is undefined for negative values, which UTF-8 bytes can be as
// plain chars.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The entry of one row: object (with member, for member rows) and its remarks.
FepScriptReferenceEntry MakeEntry(const std::string& object, const std::string& member, bool memberRow,
                                  const std::string& remarks) {
    FepScriptReferenceEntry entry;
    // Object Note with member pitch(value) starts as quendal.Note.pitch(value). The signature is
    // derived from this form before the key is changed, so it keeps the parentheses that the key
    // loses below.
    entry.key = memberRow && !member.empty() ? "quendal." + object + "." + member : "quendal." + object;
    if (StartsWith(entry.key, "quendal.korvo")) {
        entry.signature = entry.key.substr(8);
    } else if (StartsWith(entry.key, "quendal.quendal.")) {
        // Members of the module itself are written as the module's own.
        entry.signature = "korvo." + entry.key.substr(16);
    } else {
        entry.signature = "korvo" + entry.key.substr(7);
    }
    // Both spellings of the module lead to keys under quendal.Quendal: quendal.korvo.x() becomes
    // quendal.Quendal.x(), and for quendal.quendal only the letter at offset 8 changes.
    if (StartsWith(entry.key, "quendal.korvo")) {
        entry.key = "quendal.Quendal" + entry.key.substr(13);
    } else if (StartsWith(entry.key, "quendal.quendal")) {
        entry.key[8] = 'Q';
    }
    if (memberRow && !member.empty()) {
        // The rewritten prefix quendal.Quendal. is 16 long whatever the object cell said;
        // otherwise the member follows "quendal.", the object and a dot, so for Note it starts at
        // 8 + 4 + 1 = 13.
        const size_t memberStart = StartsWith(entry.key, "quendal.Quendal.") ? 16 : 8 + object.size() + 1;
        size_t cut = memberStart;
        while (cut < entry.key.size() && IsNameChar(entry.key[cut])) ++cut;
        // Cuts the key at the first character that cannot be in a name, so
        // quendal.Note.pitch(value) is found as quendal.Note.pitch.
        entry.key.resize(std::min(cut, entry.key.size()));
    }
    entry.remarks = remarks;
    return entry;
}

void LoadReferenceFile() {
    char16_t path[1024];
    GetResourcePath(path, u"FepScript Reference.csv");
    FILE* file = OpenFile(path, kFileModeRead, false, 0);
    if (file == nullptr) return;
    const int64_t length = GetFileLength(file);
    std::string text(static_cast<size_t>(std::max<int64_t>(0, length)), '\0');
    const uint64_t missing = ReadBytes(file, text.data(), text.size());
    // ReadBytes answers how many bytes it could not deliver; dropping them keeps the zero filling
    // out of the parser.
    text.resize(text.size() - static_cast<size_t>(missing));
    CloseFile(file);
    Reference = ParseFepScriptReference(text);
    ReferenceLoaded = true;
}

// The word's mark of a hovered word with a description.
void MarkHoveredWord(bool shown) {
    // The mark is set and cleared by the hovered range, so clearing has to happen while that range
    // still names the marked word.
    if (HoveredWordFirst < 0) return;
    // The fill and clear messages act on the current indicator, so it is chosen first.
    Send(SCI_SETINDICATORCURRENT, kHoverIndicator);
    if (shown) {
        Send(SCI_INDICSETSTYLE, kHoverIndicator, INDIC_ROUNDBOX);
        // Scintilla colours are 0xBBGGRR, so this is #ffe080, the same colour as the information
        // window's API background.
        Send(SCI_INDICSETFORE, kHoverIndicator, 0x80e0ff);
        Send(SCI_INDICSETOUTLINEALPHA, kHoverIndicator, 255);
        Send(SCI_INDICSETALPHA, kHoverIndicator, 64);
        // HoveredWordLast is the word's last byte, hence + 1 for the length: 10 to 14 marks 5
        // bytes.
        Send(SCI_INDICATORFILLRANGE, HoveredWordFirst, HoveredWordLast - HoveredWordFirst + 1);
    } else {
        Send(SCI_INDICATORCLEARRANGE, HoveredWordFirst, HoveredWordLast - HoveredWordFirst + 1);
    }
}

}  // namespace

// Walks the rows with one piece of state, the current object. Rows are read line by line and the
// quoted state restarts on each, so a field cannot run over a line break.
std::vector<FepScriptReferenceEntry> ParseFepScriptReference(const std::string& fileText) {
    std::vector<FepScriptReferenceEntry> entries;
    bool headerSeen = false;
    std::string object;
    size_t at = 0;
    while (at < fileText.size()) {
        size_t end = at;
        while (end < fileText.size() && fileText[end] != '\0' && fileText[end] != '\n' && fileText[end] != '\r') ++end;
        const std::string line = fileText.substr(at, std::min(end - at, kLineCapacity - 1));
        // Continues after the real line end even when the row was cut to its capacity, so the
        // excess is dropped and not read as another row. The empty line between CR and LF has one
        // field and is skipped below.
        at = end + 1;
        const std::vector<std::string> fields = SplitFields(line);
        if (fields.size() < 6) continue;
        const std::string first = WithoutQuotes(fields[0]);
        const std::string member = WithoutQuotes(fields[2]);
        const std::string remarks = WithoutQuotes(fields[5]);
        if (!headerSeen) {
            headerSeen = first == "Object" && remarks == "Remarks";
            continue;
        }
        bool memberRow = false;
        if (first.empty() && member.empty()) {
            // Takes a row with its commas but no object or member, such as ",,,,,"; a wholly empty
            // line has too few fields to get here and leaves the object open.
            object.clear();
            continue;
        }
        if (first.empty()) {
            if (object.empty()) continue;
            memberRow = true;
        } else if (object.empty()) {
            object = first;
        } else {
            // While an object is open, a filled first cell does not start another; the row counts
            // as a member of the open object, and the next object needs a separating row before
            // it.
            memberRow = true;
        }
        // A row without remarks still did its work above: an object row without them opens the
        // object for its members.
        if (!remarks.empty()) entries.push_back(MakeEntry(object, member, memberRow, remarks));
    }
    return entries;
}

const char* LoadFepScriptReference(int32_t index, bool* isApi, std::string* signature) {
    // Cleared before any return, so callers get a definite answer on failure too; signature is
    // left untouched unless an entry is found.
    if (isApi != nullptr) *isApi = false;
    const char* fullName = CompletionNameAt(index);
    if (fullName == nullptr) return nullptr;
    std::string name(fullName);
    if (name.size() < 2 || !StartsWith(name, "quendal.")) return nullptr;
    if (!ReferenceLoaded) LoadReferenceFile();
    if (!ReferenceLoaded) return nullptr;
    name.resize(std::min(name.size(), kNameCapacity - 1));
    // Members of these three classes are looked up under Window: quendal.Frame.x is searched as
    // quendal.Window.x.
    for (const char* prefix : {"quendal.PanedWindow.", "quendal.Frame.", "quendal.LabelFrame."}) {
        if (StartsWith(name, prefix)) {
            name = "quendal.Window." + name.substr(std::strlen(prefix));
            break;
        }
    }
    for (const FepScriptReferenceEntry& entry : Reference) {
        if (entry.key != name) continue;
        if (isApi != nullptr) *isApi = true;
        if (signature != nullptr) *signature = entry.signature;
        // Points into Reference, so it stays valid while the entries are not replaced. With
        // duplicate keys the first entry wins.
        return entry.remarks.c_str();
    }
    return nullptr;
}

void SetCompletionLists(const char* list, const char* names) {
    CompletionItems = list != nullptr ? list : "";
    // Separators plus one: "a", byte 1, "b" counts 2. The empty list has to be told apart, as it
    // would otherwise count as one item.
    CompletionCount = CompletionItems.empty() ? 0 : static_cast<int32_t>(std::count(CompletionItems.begin(), CompletionItems.end(), '\x01')) + 1;
    CompletionNames.clear();
    // An empty name ends the input. Names are copied with their NULs, so the caller's buffer is
    // not needed afterwards.
    for (const char* name = names; name != nullptr && *name != '\0'; name += std::strlen(name) + 1) {
        CompletionNames.append(name);
        CompletionNames.push_back('\0');
    }
}

namespace {

// The text of item index, or false.
bool CompletionItemAt(int32_t index, std::string* item) {
    if (index < 0 || index >= CompletionCount) return false;
    size_t start = 0;
    // The bound on index guarantees that each separator is found; past the last one, npos + 1
    // would wrap to 0 and start again at the first item.
    for (int32_t skipped = 0; skipped < index; ++skipped) start = CompletionItems.find('\x01', start) + 1;
    const size_t end = CompletionItems.find('\x01', start);
    *item = CompletionItems.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

}  // namespace

int32_t CompletionIndexOf(const char* text) {
    std::string item;
    for (int32_t index = 0; text != nullptr && CompletionItemAt(index, &item); ++index) {
        if (item == text) return index;
    }
    return -1;
}

// Compares only the leading name characters, so the word print matches an item print(value) but
// not println.
int32_t CompletionIndexOfWord(const char* word) {
    std::string item;
    for (int32_t index = 0; word != nullptr && CompletionItemAt(index, &item); ++index) {
        size_t length = 0;
        while (length < item.size() && IsNameChar(item[length])) ++length;
        if (item.compare(0, length, word) == 0 && std::strlen(word) == length) return index;
    }
    return -1;
}

int32_t CompletionCountOf() { return CompletionCount; }

// Steps from NUL to NUL. The pointer leads into CompletionNames and is good until the next
// SetCompletionLists; an index beyond the stored names gives null.
const char* CompletionNameAt(int32_t index) {
    if (index < 0) return nullptr;
    size_t at = 0;
    for (int32_t skipped = 0; skipped < index; ++skipped) {
        if (at >= CompletionNames.size()) return nullptr;
        at += std::strlen(CompletionNames.c_str() + at) + 1;
    }
    if (at >= CompletionNames.size()) return nullptr;
    return CompletionNames.c_str() + at;
}

bool InStringLiteral(const std::string& text, int32_t position) {
    bool singleQuoted = false;
    bool doubleQuoted = false;
    bool inBraces = false;
    // The character at position is not scanned itself: in x = "ab" the opening quote at 4 counts
    // as outside, while 5 up to the closing quote at 7 count as inside.
    const int32_t end = std::min<int32_t>(position, static_cast<int32_t>(text.size()));
    for (int32_t index = 0; index < end; ++index) {
        const char character = text[static_cast<size_t>(index)];
        if (!singleQuoted && !doubleQuoted && character == '#') {
            // Stops before the line end, so quotes within a comment cannot switch the state for
            // the lines that follow.
            while (index + 1 < end && text[static_cast<size_t>(index + 1)] != '\n' &&
                   text[static_cast<size_t>(index + 1)] != '\r') {
                ++index;
            }
            continue;
        }
        if (character == '\'' && !doubleQuoted) singleQuoted = !singleQuoted;
        if (character == '"' && !singleQuoted) doubleQuoted = !doubleQuoted;
        if (character == '{') inBraces = true;
        if (character == '}') inBraces = false;
    }
    return (singleQuoted || doubleQuoted) && !inBraces;
}

// Needs its own search for "#", because InStringLiteral skips comments and answers false inside
// them. Strings may span lines, so each "#" on the line is judged by a scan from the document's
// start.
bool IsInCode(int32_t position) {
    if (position < 0) return false;
    std::vector<char> buffer(static_cast<size_t>(position) + 1, '\0');
    const intptr_t fetched = SendScintilla(SCI_GETTEXT, static_cast<uintptr_t>(position) + 1,
                                           reinterpret_cast<intptr_t>(buffer.data()));
    // Clamped to 0..position, so neither a failed fetch nor a count that includes the terminator
    // reaches beyond the bytes wanted.
    const std::string text(buffer.data(), static_cast<size_t>(std::max<intptr_t>(0, std::min<intptr_t>(fetched, position))));
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t lineStart = length;
    while (lineStart > 0 && text[static_cast<size_t>(lineStart - 1)] != '\n' && text[static_cast<size_t>(lineStart - 1)] != '\r') {
        --lineStart;
    }
    for (int32_t index = lineStart; index < length; ++index) {
        if (text[static_cast<size_t>(index)] == '#' && !InStringLiteral(text, index)) return false;
    }
    return !InStringLiteral(text, length);
}

void HoverTimerFired() {
    // Platform timers repeat until killed; this one is meant to fire once for each hover.
    KillTimer(0, kHoverTimerId);
    if (!ShowObjectDescriptions || Send(SCI_AUTOCACTIVE) != 0) return;
    // The last position is inclusive, so Last <= First also turns away words of a single byte.
    if (HoveredWordFirst < 0 || HoveredWordLast <= HoveredWordFirst || !IsInCode(HoveredWordFirst)) return;
    std::string word(static_cast<size_t>(HoveredWordLast - HoveredWordFirst) + 1, '\0');
    // The range's end is exclusive: a word from 10 to 14 is fetched as 10 to 15, into a buffer of
    // 5 bytes and a NUL.
    TextEditRange range{HoveredWordFirst, HoveredWordLast + 1, nullptr};
    std::vector<char> buffer(word.size() + 1, '\0');
    range.text = buffer.data();
    Send(SCI_GETTEXTRANGE, 0, reinterpret_cast<intptr_t>(&range));
    word = buffer.data();
    // Holds the document up to the end of the word and a NUL, so the scripting side completes as
    // if the caret stood right behind the word.
    std::vector<char> text(static_cast<size_t>(HoveredWordLast) + 2, '\0');
    Send(SCI_GETTEXT, HoveredWordLast + 2, reinterpret_cast<intptr_t>(text.data()));
    const int32_t line = static_cast<int32_t>(Send(SCI_LINEFROMPOSITION, HoveredWordLast + 1));
    const int32_t column = HoveredWordLast + 1 - static_cast<int32_t>(Send(SCI_POSITIONFROMLINE, line));
    int32_t replace = 0;
    const char* names = nullptr;
    // Lines are counted from 1 here but from 0 in Scintilla, hence + 1; the column is the byte
    // offset of the word's end in its line.
    const char* list = FepScriptAutoCompletions(text.data(), static_cast<uint32_t>(line + 1), static_cast<uint32_t>(column), &replace, &names);
    const char* remarks = nullptr;
    bool isApi = false;
    std::string signature;
    if (list != nullptr && *list != '\0') {
        SetCompletionLists(list, names);
        const int32_t index = CompletionIndexOfWord(word.c_str());
        if (index >= 0) remarks = LoadFepScriptReference(index, &isApi, &signature);
    }
    if (remarks == nullptr) return;
    ShowFepScriptInfo(remarks, isApi, signature.empty() ? nullptr : signature.c_str());
    // The window may have stayed hidden for lack of room; the word is marked only if it is really
    // up, and otherwise its mark is cleared.
    MarkHoveredWord(GetFepScriptInfoRect(nullptr));
}

// A null text makes ShowFepScriptInfo hide the window. The mark is cleared through the hovered
// range, so call this before that range is reset.
void HideHoverDescription() {
    if (Send(SCI_AUTOCACTIVE) != 0) return;
    KillTimer(0, kHoverTimerId);
    ShowFepScriptInfo(nullptr, false, nullptr);
    MarkHoveredWord(false);
}

void ShowCompletionDescription(const char* itemText) {
    bool isApi = false;
    // An item that is not in the list gives -1, for which the lookup answers null, and null
    // remarks hide the window.
    const char* remarks = LoadFepScriptReference(CompletionIndexOf(itemText), &isApi, nullptr);
    ShowFepScriptInfo(remarks, isApi, nullptr);
}

InfoPlacement PlaceInfoWindowAt(const char* text, const char* signature, const InfoPlacementInput& input) {
    InfoPlacement placement{};
    placement.maxLines = input.completionShowing ? 8 : 1024;
    int32_t lines = input.lines;
    if (lines == 0) {
        const std::string shown = text != nullptr ? text : "";
        // Counts line breaks without wrapping, plus one line for the signature; used when the
        // caller passes no count of its own.
        lines = 1 + static_cast<int32_t>(std::count(shown.begin(), shown.end(), '\n')) + (signature != nullptr ? 1 : 0);
    }
    lines = std::min(lines, placement.maxLines);
    placement.lines = lines;
    const int32_t textHeight = lines * kInfoLineHeight + 1;
    const int32_t h = input.lineHeight;
    const int32_t y0 = input.anchorY;
    int32_t below = y0 + h + 1;
    int32_t bottom = 0;
    bool placed = false;
    if (input.completionShowing) {
        const int32_t rows = std::min(input.completionCount, input.completionMaxHeight);
        // The completion list takes the space under the line, so "below" moves past it: 5 rows
        // with a line height of 20 add 5 * 24 + 8 = 128.
        below += rows * (h + 4) + 8;
        // The list would pass the usable screen, so it is taken to open upwards and the window
        // goes above it. With y0 200, line height 20 and 5 rows, its bottom is 200 - 120 - 15 =
        // 65.
        if (input.viewTop + below > input.limit) {
            bottom = y0 - rows * (h + 4) - 15;
            placement.topOffset = std::max(16, bottom - textHeight);
            placed = true;
        }
    }
    if (!placed) {
        // Above the line is preferred when the text fits under the 16 pixel margin. Three lines
        // need 63: y0 200 leaves 184, giving top 136 and bottom 200; y0 50 leaves 34, so the
        // window starts below the line at 71 for a line height of 20.
        if (y0 - 16 < lines * kInfoLineHeight) {
            placement.topOffset = below;
            bottom = std::min(input.viewBottom - input.viewTop - 16, below + textHeight);
        } else {
            bottom = y0;
            placement.topOffset = std::max(16, y0 - textHeight);
        }
    }
    placement.x = input.viewLeft + input.anchorX - 2;
    // Shifts the window left near the right edge: with viewRight 1000, an x of 900 becomes 856,
    // and the width below comes to 144 - 16 = 128.
    if (input.viewRight - placement.x < 144) placement.x = input.viewRight - 144;
    placement.width = std::min(640, input.viewRight - placement.x - 16);
    placement.height = bottom - placement.topOffset;
    // The height can be small or negative when the margins meet; such a frame is reported as not
    // to be shown and SetText hides the window.
    placement.show = placement.height >= h;
    return placement;
}

InfoPlacement PlaceInfoWindow(const char* text, const char* signature, int32_t top, int32_t left, int32_t bottom,
                              int32_t right, int32_t limit, bool completionShowing, int32_t lines) {
    InfoPlacementInput input{};
    input.viewTop = top;
    input.viewLeft = left;
    input.viewBottom = bottom;
    input.viewRight = right;
    input.limit = limit;
    input.completionShowing = completionShowing;
    input.lines = lines;
    const int32_t caret = static_cast<int32_t>(Send(SCI_GETCURRENTPOS));
    // HoveredWordFirst is negative when no word is hovered, so it is raised to 0 to give Scintilla
    // a valid position.
    const int32_t anchor = completionShowing ? caret : std::max(0, HoveredWordFirst);
    // Taking off the prefix width moves the anchor from the caret back to where the typed part of
    // the completion begins.
    input.anchorX = static_cast<int32_t>(Send(SCI_POINTXFROMPOSITION, 0, anchor)) - (completionShowing ? CompletionPrefixWidth : 0);
    input.anchorY = static_cast<int32_t>(Send(SCI_POINTYFROMPOSITION, 0, anchor));
    input.lineHeight = static_cast<int32_t>(Send(SCI_TEXTHEIGHT, Send(SCI_LINEFROMPOSITION, caret)));
    input.completionCount = CompletionCount;
    input.completionMaxHeight = static_cast<int32_t>(Send(SCI_AUTOCGETMAXHEIGHT));
    return PlaceInfoWindowAt(text, signature, input);
}
