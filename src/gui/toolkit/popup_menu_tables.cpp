// The popup menu tables and their lookups (see popup_menu_tables.h). Relies on the FepList
// (storage/fep_list.h) to choose the variant of the Fep and FepCut menus, and on the scale list of
// document/timing/musical_scales.h for the key and scale menu. Main thread.
#include "gui/toolkit/popup_menu_tables.h"

#include <cstring>
#include <memory>
#include <vector>

#include "document/feps/fep_name_kinds.h"
#include "document/timing/musical_scales.h"
#include "storage/fep_list.h"

namespace {

// White is the default of RowSpec::color and is also set on the terminators, so a row that names
// no colour is drawn from the same value as the rest.
constexpr RGBColor kWhite = MakeRGBColor(255, 255, 255);
constexpr RGBColor kVerseColour = MakeRGBColor(255, 255, 192);
constexpr RGBColor kChorusColour = MakeRGBColor(255, 192, 255);
constexpr RGBColor kBridgeColour = MakeRGBColor(192, 255, 255);
constexpr RGBColor kMiddleEightColour = MakeRGBColor(255, 192, 192);

// One row as the tables below write it.
struct RowSpec {
    const char16_t* text;
    uint32_t command;
    // The defaults from here on let most rows be written as just a text and a command. The fields
    // are positional, so a row that needs a later one must spell out those before it: the marker
    // rows pass 0 and two empty strings only to reach the colour.
    uint16_t flags = 0;
    const char16_t* shortcut = u"";
    const char16_t* text2 = u"";
    RGBColor color = kWhite;
};

// The text must not be empty: FindPopupItem stops at the first row whose text is empty, so an
// empty separator would hide every command below it.
const RowSpec kSeparator{u"-", POPUP_CMD_SEPARATOR, PMF_SEPARATOR};

// Copies at most kPopupTextUnits - 1 units and then writes the terminator, so a longer text is cut
// and a null one gives an empty string. The output must have room for kPopupTextUnits units.
void CopyText(char16_t* out, const char16_t* in) {
    size_t i = 0;
    for (; in != nullptr && in[i] != 0 && i + 1 < kPopupTextUnits; ++i) out[i] = in[i];
    out[i] = 0;
}

PopupMenuItem MakeRow(const RowSpec& spec) {
    // Value-initialised, so the units behind each copied text and any field not set below are
    // zero.
    PopupMenuItem item{};
    CopyText(item.text, spec.text);
    CopyText(item.text2, spec.text2);
    CopyText(item.shortcut, spec.shortcut);
    item.command = spec.command;
    item.flags = spec.flags;
    item.color = spec.color;
    return item;
}

// A table: its rows and the terminator.
std::vector<PopupMenuItem> MakeTable(std::initializer_list<RowSpec> rows) {
    std::vector<PopupMenuItem> table;
    table.reserve(rows.size() + 1);
    for (const RowSpec& row : rows) table.push_back(MakeRow(row));
    // Both texts stay empty, which is what IsPopupTerminator recognises and where FindPopupItem
    // ends. A table without this row would be read past its end.
    PopupMenuItem terminator{};
    terminator.color = kWhite;
    table.push_back(terminator);
    return table;
}

// The tables are not const because PopupMenuItems hands out pointers to their rows, through which
// flags and titles are changed in place. Such changes last until they are overwritten. Nothing
// here resizes a table after its construction, which keeps those pointers valid.
std::vector<PopupMenuItem> fepListPanelMenu = MakeTable({
    {u"New FepList...", 100}, {u"Open FepList...", 101}, {u"Rename %s...", 102}, kSeparator,
    {u"Show in Finder", 107}});
std::vector<PopupMenuItem> fepListSelectionMenu = MakeTable({
    {u"Remove Selected Feps", 105}, {u"Delete Selected Feps", 106}, kSeparator, {u"Select All", 103}});
// The full menu of an entry. PopupMenuItems gives it when the entry is neither being fepped nor a
// built-in palette, and also when there is no entry at the index.
std::vector<PopupMenuItem> fepMenu = MakeTable({
    {u"Rename %s...", 200}, kSeparator, {u"Remove From FepList", 201}, {u"Delete", 202}, kSeparator,
    {u"Remove Background Image", 206}, kSeparator, {u"Show in Finder", 203}, kSeparator, {u"Select All", 103}});
std::vector<PopupMenuItem> paletteFepMenu = MakeTable({
    {u"Rename %s...", 200}, kSeparator, {u"Remove From FepList", 201}, {u"Delete", 202}, kSeparator,
    {u"Show in Finder", 203}});
std::vector<PopupMenuItem> cancelMenu = MakeTable({{u"Cancel Fepping", 205}});
std::vector<PopupMenuItem> fepCutMenu = MakeTable({{u"Rename %s...", 300}, kSeparator, {u"Delete From Fep", 301}});
std::vector<PopupMenuItem> paletteFepCutMenu = MakeTable({
    {u"Rename %s...", 300}, kSeparator, {u"Delete From Palette", 301}});
std::vector<PopupMenuItem> layerMenu = MakeTable({
    {u"Rename %s...", 502}, {u"Change Color...", 503}, {u"Change Height...", 504},
    {u"Playback Visuals", 505, PMF_CHECKABLE}, {u"Set Default", 506, PMF_CHECKABLE},
    {u"Reset To Default", 507, PMF_CHECKABLE}, kSeparator, {u"Duplicate...", 508}, {u"Delete", 509}, kSeparator,
    {u"Stem Group", 511, PMF_SMALL | PMF_DISABLED}, {u"Stem 1", 512, PMF_EDIT_BUTTON, u"", u"Stem 2"},
    {u"Stem 2", 513, PMF_EDIT_BUTTON, u"", u"Stem 3"}, kSeparator, {u"Select All", 515}});
std::vector<PopupMenuItem> layerSelectionMenu = MakeTable({
    {u"Delete Selected Layers", 514}, kSeparator, {u"Select All", 515}});
std::vector<PopupMenuItem> fepScriptsMenu = MakeTable({
    {u"Create FepScript...", 800}, {u"FepScript Editor", 801}, {u"FepScript Downloads & Forum", 802}});
std::vector<PopupMenuItem> midiInputMenu = MakeTable({{u"Disable %s", 901}, kSeparator, {u"Reset To Default", 900}});
std::vector<PopupMenuItem> audioInputMenu = MakeTable({{u"Reset %s To Default", 900}});
std::vector<PopupMenuItem> comboMenu = MakeTable({{u"Rename %s...", 1000}, kSeparator, {u"Remove", 1001}});
std::vector<PopupMenuItem> comboStepMenu = MakeTable({{u"Rename %s...", 1002}, kSeparator, {u"Remove", 1003}});
std::vector<PopupMenuItem> categoryFepMenu = MakeTable({
    {u"Rename %s...", 1004}, kSeparator, {u"Remove from Panel", 1005}, {u"Delete", 1006}, kSeparator,
    {u"Show in Finder", 1007}});
std::vector<PopupMenuItem> soundMenu = MakeTable({
    {u"Rename %s...", 1009}, kSeparator, {u"Delete from Sound Palette", 1010}});
std::vector<PopupMenuItem> markersMenu = MakeTable({
    {u"Add Marker...", 2000}, {u"Intro", 2001}, {u"Verse 1", 2002, 0, u"", u"", kVerseColour},
    {u"Verse 2", 2003, 0, u"", u"", kVerseColour}, {u"Verse 3", 2004, 0, u"", u"", kVerseColour},
    {u"Verse 4", 2005, 0, u"", u"", kVerseColour}, {u"Chorus 1", 2006, 0, u"", u"", kChorusColour},
    {u"Chorus 2", 2007, 0, u"", u"", kChorusColour}, {u"Chorus 3", 2008, 0, u"", u"", kChorusColour},
    {u"Bridge 1", 2009, 0, u"", u"", kBridgeColour}, {u"Bridge 2", 2010, 0, u"", u"", kBridgeColour},
    {u"Bridge 3", 2011, 0, u"", u"", kBridgeColour}, {u"Middle Eight", 2012, 0, u"", u"", kMiddleEightColour}});
std::vector<PopupMenuItem> markerMenu = MakeTable({{u"Edit Marker...", 2013}, kSeparator, {u"Remove Marker", 2014}});

// Indexed by EditMenuVariant, so the tables must stand in the order of that enumeration. The same
// command may carry another wording in each variant: 708 reads Split Note Here in the first, Split
// Selection Here in the second and Split Group Here in the third.
std::vector<PopupMenuItem> editMenuVariants[kEditMenuVariantCount] = {
    MakeTable({{u"Cut", 701, 0, u"Ctrl+X"}, {u"Copy", 702, 0, u"Ctrl+C"}, {u"Duplicate", 706, 0, u"Ctrl+D"}, kSeparator,
               {u"Edit Harmonics", 700, 0, u"Ctrl+T"}, {u"Split Note Here", 708}, kSeparator,
               {u"Reset Note", 713, 0, u"Ctrl+Alt+Z"}}),
    MakeTable({{u"Cut", 701, 0, u"Ctrl+X"}, {u"Copy", 702, 0, u"Ctrl+C"}, {u"Duplicate", 706, 0, u"Ctrl+D"}, kSeparator,
               {u"Group", 711, 0, u"Ctrl+G"}, {u"Ungroup", 712, 0, u"Ctrl+Shift+G"}, kSeparator,
               {u"Split Selection Here", 708}, {u"Join Selection", 707, 0, u"Ctrl+J"}, kSeparator,
               {u"Reset Selection", 713, 0, u"Ctrl+Alt+Z"}}),
    MakeTable({{u"Cut", 701, 0, u"Ctrl+X"}, {u"Copy", 702, 0, u"Ctrl+C"}, {u"Duplicate", 706, 0, u"Ctrl+D"}, kSeparator,
               {u"Rename Group", 714}, {u"Ungroup", 712, 0, u"Ctrl+Shift+G"}, kSeparator, {u"Split Group Here", 708},
               {u"Join Selection", 707, 0, u"Ctrl+J"}}),
    MakeTable({{u"Cut", 701, 0, u"Ctrl+X"}, {u"Copy", 702, 0, u"Ctrl+C"}, {u"Duplicate", 706, 0, u"Ctrl+D"}, kSeparator,
               {u"Group", 711, 0, u"Ctrl+G"}, {u"Ungroup", 712, 0, u"Ctrl+Shift+G"}, kSeparator,
               {u"Split Selection", 708, 0, u"Ctrl+Shift+J"}, {u"Join Selection", 707, 0, u"Ctrl+J"}, kSeparator,
               {u"Reset Selection", 713, 0, u"Ctrl+Alt+Z"}, kSeparator, {u"Change Tempo...", 705}}),
    MakeTable({{u"Paste", 703, 0, u"Ctrl+V"}, {u"Paste & Fit Tempo", 704, 0, u"Ctrl+Shift+V"}, kSeparator,
               {u"Change Tempo...", 705}}),
};

// The key and scale menu, made on its first request and kept for the process.
std::unique_ptr<PopupMenuItem[]> keyScaleMenu;
// The editing view's array of the last opening.
std::unique_ptr<PopupMenuItem[]> editMenu;

constexpr const char16_t* kKeyNames[kKeyRowCount] = {u"C",     u"C#/Db", u"D",     u"D#/Eb", u"E",     u"F",
                                                     u"F#/Gb", u"G",     u"G#/Ab", u"A",     u"A#/Bb", u"B"};

// Returns the same array on each call, so check marks and other changes made to its rows survive
// from one opening to the next.
PopupMenuItem* KeyScaleMenu() {
    if (keyScaleMenu) return keyScaleMenu.get();
    keyScaleMenu = std::make_unique<PopupMenuItem[]>(kKeyScaleRowCount + 1);
    PopupMenuItem* rows = keyScaleMenu.get();
    // The bound is inclusive: the extra last row stays empty and serves as the terminator. Going
    // through MakeRow also gives the blank rows their white colour, which make_unique alone would
    // leave zero.
    for (int32_t i = 0; i <= kKeyScaleRowCount; ++i) rows[i] = MakeRow({u"", 0});
    // The two columns are filled independently: row 0 holds C beside the first scale, while rows
    // past the twelve keys get only a scale name and keep an empty first column.
    for (int32_t i = 0; i < kScaleRowCount; ++i) {
        if (i < kKeyRowCount) CopyText(rows[i].text, kKeyNames[i]);
        CopyText(rows[i].text2, MusicalScaleName(static_cast<uint32_t>(i)));
    }
    // The literal rows 18 and 20 interleave with the kKeyScaleRow constants, so a change to the
    // number of scales or to those constants must move them too. These rows replace blanks written
    // by the first loop and therefore have to come after it.
    rows[18] = MakeRow(kSeparator);
    rows[kKeyScaleRowRandomize] = MakeRow({u"Randomize", 600, PMF_CHECKABLE});
    rows[20] = MakeRow(kSeparator);
    rows[kKeyScaleRowAutoPitch] = MakeRow({u"Auto Pitch To Scale", 601, PMF_CHECKABLE});
    rows[kKeyScaleRowClear] = MakeRow({u"Clear", 602});
    rows[kKeyScaleRowDetect] = MakeRow({u"Detect", 603});
    return rows;
}

// Whether the entry is being fepped: its state is neither of the two finished values.
bool BeingFepped(const FepListEntry* entry) {
    return entry->fepperState != kFepperStateFinished && entry->fepperState != kFepperStateFinishedToo;
}

// Shared by all calls of ShortenMenuTitle: a returned title holds only until the next call, so a
// caller that needs two at once must copy the first.
char16_t titleBuffer[kPopupTextUnits];

}  // namespace

PopupMenuItem* PopupMenuItems(uint32_t type, uint64_t context1) {
    // The context is a list index only for the two Fep menus. A value that does not fit a
    // non-negative int32_t, such as a 64-bit -1, becomes -2 and so counts as no entry instead of
    // being truncated to some other index.
    const int32_t index = context1 <= 0x7fffffffu ? static_cast<int32_t>(context1) : -2;
    switch (type) {
        case PopupFepListPanel: return fepListPanelMenu.data();
        case PopupFepListSelection: return fepListSelectionMenu.data();
        case PopupFep: {
            const FepListEntry* entry = index >= 0 ? FepListEntryAt(index) : nullptr;
            // Tested before the palette check, so an entry still being fepped offers only the
            // cancel row, even if it is a built-in palette.
            if (entry != nullptr && BeingFepped(entry)) return cancelMenu.data();
            if (entry != nullptr && FepListIsBuiltInPalette(index, nullptr, true)) return paletteFepMenu.data();
            return fepMenu.data();
        }
        case PopupFepCut:
            if (index >= 0 && FepListEntryAt(index) != nullptr && FepListIsBuiltInPalette(index, nullptr, true)) {
                return paletteFepCutMenu.data();
            }
            return fepCutMenu.data();
        case PopupLayer: return layerMenu.data();
        case PopupLayerSelection: return layerSelectionMenu.data();
        case PopupFepScripts: return fepScriptsMenu.data();
        case PopupMidiInput: return midiInputMenu.data();
        case PopupAudioInput: return audioInputMenu.data();
        case PopupPaletteCombo: return comboMenu.data();
        case PopupComboStep: return comboStepMenu.data();
        case PopupCategoryFep: return categoryFepMenu.data();
        case PopupPaletteSound: return soundMenu.data();
        case PopupMarkers: return markersMenu.data();
        case PopupMarker: return markerMenu.data();
        case PopupKeyScale: return KeyScaleMenu();
        // Null until SetEditMenuItems has stored an array. The pointer is good only until the next
        // such call.
        case PopupEdit: return editMenu.get();
        default: return nullptr;
    }
}

const PopupMenuItem* EditMenuVariantItems(EditMenuVariant variant) {
    // Tests both ends because the value is used directly as an array index.
    if (variant < 0 || variant >= kEditMenuVariantCount) return nullptr;
    return editMenuVariants[variant].data();
}

// Takes ownership: the array must come from new[], as it is released with delete[]. The previous
// array is freed here, so pointers to its rows must no longer be in use, and the array already
// held must not be passed in again. Null just drops the current one.
void SetEditMenuItems(PopupMenuItem* items) { editMenu.reset(items); }

// Gives the first matching row, or -1 for a null table or an absent command. Separators share one
// command, so searching for it finds only the topmost.
int32_t FindPopupItem(const PopupMenuItem* items, uint32_t command) {
    if (items == nullptr) return -1;
    // Only the first column is tested, so the scan also ends at a row that has text in its second
    // column alone. In the key and scale menu, rows below such a row are reached through the
    // kKeyScaleRow constants, not by command.
    for (int32_t i = 0; items[i].text[0] != 0; ++i) {
        if (items[i].command == command) return i;
    }
    return -1;
}

void SetPopupItemEnabled(PopupMenuItem* items, uint32_t command, bool enabled) {
    const int32_t row = FindPopupItem(items, command);
    // A command the table lacks is ignored, so callers may apply one set of updates to menu
    // variants with different rows.
    if (row < 0) return;
    if (enabled) {
        // Clears just this bit and leaves the others: enabling the Stem Group row keeps its
        // PMF_SMALL.
        items[row].flags &= static_cast<uint16_t>(~PMF_DISABLED);
    } else {
        items[row].flags |= PMF_DISABLED;
    }
}

void SetPopupItemChecked(PopupMenuItem* items, uint32_t command, bool checked) {
    const int32_t row = FindPopupItem(items, command);
    if (row < 0) return;
    // The two flags exclude each other, so both are cleared before one is set. Unchecking leaves
    // PMF_CHECKABLE, even on a row that had neither flag before.
    items[row].flags &= static_cast<uint16_t>(~(PMF_CHECKED | PMF_CHECKABLE));
    items[row].flags |= checked ? PMF_CHECKED : PMF_CHECKABLE;
}

// A null row counts as disabled. Only PMF_DISABLED decides; the row's text and command play no
// part.
bool IsPopupItemEnabled(const PopupMenuItem* item) { return item != nullptr && (item->flags & PMF_DISABLED) == 0; }

// Every column other than 0 selects the second text, -1 included, so a caller must rule out "no
// column" first. The row must not be null.
const char16_t* PopupItemColumnText(const PopupMenuItem* item, int32_t column) {
    return column == 0 ? item->text : item->text2;
}

// Both columns must be empty, because the key and scale menu has rows with a scale but no key.
bool IsPopupTerminator(const PopupMenuItem* item) { return item->text[0] == 0 && item->text2[0] == 0; }

const char16_t* ShortenMenuTitle(const char16_t* name) {
    constexpr size_t kWhole = 40;
    size_t length = 0;
    while (name != nullptr && name[length] != 0 && length <= kWhole) ++length;
    // The count above stops at 41, which is enough to tell that a name is too long without walking
    // all of it. A name of exactly 40 units is kept whole, and a null name gives an empty title.
    if (length <= kWhole) {
        for (size_t i = 0; i < length; ++i) titleBuffer[i] = name[i];
        titleBuffer[length] = 0;
        return titleBuffer;
    }
    // Keeps 39 units and puts the ellipsis in the fortieth place, so a name of 50 units also comes
    // out 40 long, with the terminator at index 40.
    for (size_t i = 0; i < kWhole - 1; ++i) titleBuffer[i] = name[i];
    titleBuffer[kWhole - 1] = u'\u2026';
    titleBuffer[kWhole] = 0;
    return titleBuffer;
}

void SetPopupItemTitle(PopupMenuItem* item, const char16_t* format, const char16_t* name) {
    if (item == nullptr || format == nullptr) return;
    // Built in a local buffer, so format or name may point into the row's own text without being
    // overwritten while they are read.
    char16_t out[kPopupTextUnits];
    size_t n = 0;
    bool used = false;
    for (size_t i = 0; format[i] != 0 && n + 1 < kPopupTextUnits; ++i) {
        // Only the first %s is replaced; a later one is copied as it stands. With the name Kick,
        // "Rename %s..." becomes "Rename Kick...". Other percent signs are ordinary text, and a
        // null name simply removes the placeholder.
        if (!used && format[i] == u'%' && format[i + 1] == u's') {
            // The name shares the row's limit of kPopupTextUnits - 1 units. One that fills it is
            // cut, and the rest of the format is dropped, which is why long names are better
            // passed through ShortenMenuTitle first.
            for (size_t k = 0; name != nullptr && name[k] != 0 && n + 1 < kPopupTextUnits; ++k) out[n++] = name[k];
            used = true;
            // Steps over the percent sign, and the loop's own increment then steps over the s:
            // from index 7 in "Rename %s..." the copy resumes at 9, the first dot.
            ++i;
            continue;
        }
        out[n++] = format[i];
    }
    out[n] = 0;
    std::memcpy(item->text, out, sizeof(out));
}
