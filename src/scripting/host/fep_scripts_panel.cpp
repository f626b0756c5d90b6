// The FepScripts side panel and menu entries (see fep_scripts_panel.h). Relies on the installed scripts
// (fep_script_store.h), the runner (fep_script_runner.h), the side panels' refresh
// (gui/toolkit/panel_refresh_request.h) and text measuring (gui/toolkit/text_measure.h). Main thread.
#include "scripting/host/fep_scripts_panel.h"

#include <algorithm>
#include <cstring>

#include "gui/toolkit/panel_refresh_request.h"
#include "gui/toolkit/text_measure.h"
#include "platform/collation.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/host/fep_script_name_prompts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"

// Turns the installed scripts into panel rows grouped by category, and clicks on those rows into
// starts and stops. A change raises the flag and asks for a refresh; the next BuildFepScriptsPanel
// lowers it and makes all rows anew. Category records live for one build only, so their open or
// closed state is remembered by name in FepScriptCategoryStates. A category row carries its index
// in the sorted list, which SetFepScriptCategoryClosed resolves by building that list again.
std::vector<FepScriptCategoryState> FepScriptCategoryStates;
uint8_t FepScriptsPanelNeedsBuild = 0;

namespace {

// The category name of a script: its "Category" value cut to 31 units.
void CategoryNameOf(const QDFepScript& script, char16_t* name) {
    const size_t length = std::min<size_t>(script.category.size(), kFepScriptCategoryNameUnits - 1);
    std::copy_n(script.category.data(), length, name);
    name[length] = 0;
}

// Adjacent swaps repeated until a pass swaps nothing: equal names keep their order.
template <typename Item, typename Name>
void SortByName(std::vector<Item>* items, Name name) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t index = 1; index < items->size(); ++index) {
            // The test must stay strict: swapping equal names as well would set swapped in every
            // pass and the loop would not end.
            if (_wcsicoll(name((*items)[index - 1]), name((*items)[index])) > 0) {
                std::swap((*items)[index - 1], (*items)[index]);
                swapped = true;
            }
        }
    }
}

FepScriptsPanelRow ScriptRow(const QDFepScript& script) {
    // FepScriptShortcutText requires room for 32 units.
    char16_t shortcut[32]{};
    FepScriptShortcutText(&script, shortcut);
    FepScriptsPanelRow row{kFepScriptsRowScript, script.id, false, {}, {}};
    row.entries.push_back({kFepScriptsEntryScriptSpacer, u"", 0, false, false});
    // The first flag is true in any state but idle, so a pending or failed script is marked too.
    // It is the same test by which FepScriptsPanelRowClick chooses to stop.
    row.entries.push_back({kFepScriptsEntryScriptName, script.name, 0, script.state != kFepScriptIdle, false});
    row.entries.push_back({kFepScriptsEntryShortcut, shortcut, 0, false, true});
    return row;
}

// The text a top-level row is sorted by: a script's name or a category's.
const char16_t* RowText(const FepScriptsPanelRow& row) {
    // Both kinds of row keep their name in entry 1, behind the spacer or the category header.
    // Changing the order of the entries would change the sort.
    return row.entries.size() > 1 ? row.entries[1].text.c_str() : u"";
}

}  // namespace

void FepScriptsPanelChanged() {
    // The flag is only read and written on the main thread. The side-panel lock is not taken: a script
    // is stopped inside its call's leave while the edit lock is held, and the side-panel lock comes
    // before the edit lock in the lock order.
    FepScriptsPanelNeedsBuild = 1;
    // Asked for after the flag is up, because BuildFepScriptsPanel leaves the rows alone while the
    // flag is 0.
    AskPanelsRefresh();
}

uint32_t BuildFepScriptCategories(std::vector<FepScriptCategory>* categories) {
    categories->clear();
    for (const QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (!IsCustomFepScriptName(script->name)) continue;
        char16_t name[kFepScriptCategoryNameUnits];
        // Scripts without a category share the empty name and so form one unnamed category, which
        // BuildFepScriptsPanel dissolves into top-level rows.
        CategoryNameOf(*script, name);
        auto found = std::find_if(categories->begin(), categories->end(),
                                  [&](const FepScriptCategory& category) { return _wcsicoll(category.name, name) == 0; });
        if (found == categories->end()) {
            if (categories->size() >= kFepScriptCategoryCapacity) break;
            FepScriptCategory category{};
            std::memcpy(category.name, name, sizeof(name));
            category.closed = 1;
            categories->push_back(category);
            found = categories->end() - 1;
        }
        // Once a category is full, further scripts are left out of it, which keeps scriptCount
        // within the id array.
        if (found->scriptCount < kFepScriptCategoryScripts) found->scriptIds[found->scriptCount++] = script->id;
    }
    SortByName(categories, [](const FepScriptCategory& category) { return category.name; });
    // States of categories that have vanished are forgotten; one that returns later is treated as
    // new.
    std::erase_if(FepScriptCategoryStates, [&](const FepScriptCategoryState& state) {
        return std::none_of(categories->begin(), categories->end(), [&](const FepScriptCategory& category) {
            return _wcsicoll(category.name, state.name.c_str()) == 0;
        });
    });
    // These point into the vector, so it must not grow or be sorted from here on; that is why the
    // sort comes before.
    std::vector<FepScriptCategory*> newOnes;
    for (FepScriptCategory& category : *categories) {
        auto remembered = std::find_if(FepScriptCategoryStates.begin(), FepScriptCategoryStates.end(),
                                       [&](const FepScriptCategoryState& state) {
                                           return _wcsicoll(category.name, state.name.c_str()) == 0;
                                       });
        if (remembered != FepScriptCategoryStates.end()) {
            category.closed = remembered->closed;
        } else {
            newOnes.push_back(&category);
        }
    }
    // One category that appears alone is shown open: it is most likely the one the user just made.
    for (FepScriptCategory* category : newOnes) {
        // With one new name its closed value is 0; with three at once, as on a first build, all
        // get 1. The unnamed category counts too: it and "Drums" appearing together leave "Drums"
        // closed.
        category->closed = newOnes.size() == 1 ? 0 : 1;
        FepScriptCategoryStates.push_back({category->name, category->closed});
    }
    return static_cast<uint32_t>(categories->size());
}

// The index fits only while the categories are those of the build it came from; one past the end
// changes nothing. Only the remembered state is set, so the rows show it after
// FepScriptsPanelChanged and a new build.
void SetFepScriptCategoryClosed(uint32_t categoryIndex, bool closed) {
    std::vector<FepScriptCategory> categories;
    if (categoryIndex >= BuildFepScriptCategories(&categories)) return;
    for (FepScriptCategoryState& state : FepScriptCategoryStates) {
        if (_wcsicoll(state.name.c_str(), categories[categoryIndex].name) == 0) state.closed = closed ? 1 : 0;
    }
}

bool BuildFepScriptsPanel(std::vector<FepScriptsPanelRow>* rows) {
    // The rows are left untouched in this case, so the caller has to keep its vector between
    // calls.
    if (FepScriptsPanelNeedsBuild == 0) return true;
    // Lowered before the work starts, so a change reported during the build raises it again and is
    // not lost.
    FepScriptsPanelNeedsBuild = 0;
    rows->clear();
    std::vector<FepScriptCategory> categories;
    BuildFepScriptCategories(&categories);
    for (uint32_t index = 0; index < categories.size(); ++index) {
        const FepScriptCategory& category = categories[index];
        std::vector<FepScriptsPanelRow> scripts;
        for (uint32_t script = 0; script < category.scriptCount; ++script) {
            const QDFepScript* instance = FindFepScriptById(category.scriptIds[script]);
            if (instance != nullptr) scripts.push_back(ScriptRow(*instance));
        }
        if (category.name[0] == 0) {
            rows->insert(rows->end(), scripts.begin(), scripts.end());
            continue;
        }
        // Children are added for closed categories as well; the row's closed value tells the two
        // apart.
        FepScriptsPanelRow row{kFepScriptsRowCategory, static_cast<int32_t>(index), category.closed != 0, {}, {}};
        row.entries.push_back({kFepScriptsEntryCategoryHeader, category.name, kFepScriptsCategoryGlyph, false, false});
        row.entries.push_back({kFepScriptsEntryCategoryButton, category.name, 0, false, false});
        row.children = std::move(scripts);
        rows->push_back(std::move(row));
    }
    // Mixes scripts without a category among the category rows by name. Children are not sorted
    // and stay in the order of InstalledFepScripts, and the index stored in a category row is
    // unaffected by the move.
    SortByName(rows, RowText);
    return true;
}

bool FepScriptsPanelHeaderClick(bool firstFlag, bool secondFlag, uint8_t kind) {
    if (firstFlag || secondFlag) return true;
    if (kind == kFepScriptsEntryOpenEditor) {
        OpenFepScriptEditor(nullptr, nullptr, -1, -1, nullptr, false);
    } else if (kind == kFepScriptsEntryNewScript) {
        NewFepScriptFromTemplate();
    }
    return true;
}

bool FepScriptsPanelRowClick(bool firstFlag, bool secondFlag, int32_t scriptId, uint8_t kind) {
    if (firstFlag || secondFlag) return true;
    // A click on the shortcut text does nothing.
    if (kind != kFepScriptsEntryScriptSpacer && kind != kFepScriptsEntryScriptName) return true;
    QDFepScript* script = FindFepScriptById(scriptId);
    if (script == nullptr) return true;
    // A failed script takes two clicks to run again: the first stops it and makes it idle, the
    // second starts it.
    if (script->state != kFepScriptIdle) {
        StopFepScript(script, false);
    } else {
        StartFepScript(script);
    }
    FepScriptsPanelChanged();
    return true;
}

void FepScriptEntryTooltip(int32_t commandId, int32_t kind, FTFont* font, std::u16string* first,
                           std::u16string* second, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    // Command 1103 stands for id 3. For an unknown script or another kind the size is 0 by 0 and
    // both texts keep what they held.
    const QDFepScript* script = FindFepScriptById(commandId - kFepScriptCommandBase);
    if (script == nullptr || (kind != 0 && kind != 1)) return;
    if (kind == 0) {
        *first = script->description;
        // Emptied so that a text from an earlier call is neither shown nor measured.
        second->clear();
    } else {
        *first = u"Open '" + std::u16string(script->name) + u"' in FepScript Editor";
        *second = script->levelText;
    }
    // Without a font the texts are still delivered, with the size left at 0.
    if (font == nullptr) return;
    int32_t secondWidth = 0;
    int32_t secondHeight = 0;
    GLMeasureText(font, first->c_str(), width, height, kFepScriptTooltipWidth, false);
    if (!second->empty()) GLMeasureText(font, second->c_str(), &secondWidth, &secondHeight, kFepScriptTooltipWidth, false);
    *width = std::max(*width, secondWidth);
}

uint16_t FepScriptEntryGlyph(int32_t commandId, int32_t kind) {
    // The range alone decides; whether a script with that id exists is not looked up.
    return kind == 1 && commandId >= kFepScriptCommandBase && commandId <= 9999 ? kFepScriptEditGlyph : 0;
}
