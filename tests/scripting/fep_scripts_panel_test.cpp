// The FepScripts side panel built from lists of installed scripts: built-in scripts left out,
// categories that differ only in case merged, scripts without a category listed at the top level
// beside the categories, all sorted ignoring case; categories' open and closed states across
// rebuilds; a running script's colour; a row click stopping a running script; the menu entries'
// tooltip texts and glyph. Scripts are records made here; no interpreter is needed.
#include <gtest/gtest.h>

#include "scripting/script_test_helpers.h"

#include <deque>
#include <string>
#include <vector>

#include "platform/system_string.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/fep_scripts_panel.h"

namespace {

// Scripts go in as short specs and come out as text or flags that the tests compare. Install turns
// the specs into records linked from InstalledFepScripts, and Build asks the panel for rows made
// from that list. The list head, the category states and the build flag are globals, so the
// fixture resets the list and the states around each test. Install has to come before Build.
// Clicks, tooltips and glyphs then reach a script through the id that Install gave it.
struct ScriptSpec {
    const char16_t* name;
    const char16_t* category;
    uint8_t state;
};

class FepScriptsPanel : public testing::Test {
protected:
    void SetUp() override {
        RemoveInstalledFepScripts();
        FepScriptCategoryStates.clear();
    }
    void TearDown() override {
        // The records live in scripts_, which is destroyed after TearDown, so the global head is
        // dropped here and never points at freed records.
        InstalledFepScripts = nullptr;
        FepScriptCategoryStates.clear();
    }

    // Installs the scripts in list order with ids from 1.
    void Install(const std::vector<ScriptSpec>& specs) {
        // Only the records and the list are replaced. FepScriptCategoryStates stays as it is,
        // which lets one test install a second list and see what the panel remembers of the first.
        scripts_.clear();
        InstalledFepScripts = nullptr;
        QDFepScript* previous = nullptr;
        for (const ScriptSpec& spec : specs) {
            QDFepScript& script = scripts_.emplace_back();
            script.id = static_cast<int32_t>(scripts_.size());
            script.state = spec.state;
            // copy writes no terminator. The record starts zeroed and at most kFepScriptNameUnits
            // - 1 units are written, so a zero always follows the name.
            std::u16string(spec.name).copy(script.name, kFepScriptNameUnits - 1);
            script.category = spec.category;
            if (previous != nullptr) {
                previous->next = &script;
            } else {
                InstalledFepScripts = &script;
            }
            previous = &script;
        }
    }

    static std::vector<FepScriptsPanelRow> Build() {
        std::vector<FepScriptsPanelRow> rows;
        // Marks a build as due, whatever an earlier build or click left in the flag.
        FepScriptsPanelNeedsBuild = 1;
        EXPECT_TRUE(BuildFepScriptsPanel(&rows));
        return rows;
    }

    // "name" for a script row, "[name: child, child]" for a category row.
    static std::string Describe(const std::vector<FepScriptsPanelRow>& rows) {
        std::string text;
        for (const FepScriptsPanelRow& row : rows) {
            if (!text.empty()) text += ", ";
            // Entry 1 holds the name. at() throws on a row with fewer entries, so a malformed row
            // fails the test instead of being read past its end.
            const std::string name = WideToUtf8(row.entries.at(1).text.c_str());
            // A category's children go through the same function: a row "Mix" with the child
            // "Gamma" gives "[Mix: Gamma]", and one without children would give "[Mix: ]".
            text += row.type == kFepScriptsRowCategory ? "[" + name + ": " + Describe(row.children) + "]" : name;
        }
        return text;
    }

    // A deque leaves existing elements in place when it grows at the end. The next pointers and
    // the list head rely on that; a vector could move the records.
    std::deque<QDFepScript> scripts_;
};

}  // namespace

TEST_F(FepScriptsPanel, RowsFollowTheScriptsAndTheirCategories) {
    const struct {
        const char* name;
        std::vector<ScriptSpec> scripts;
        // The expected rows as Describe prints them. The first case also shows that a category
        // holding only built-in scripts gets no row, and the second that the heading keeps the
        // first script's spelling.
        std::string rows;
    } kRows[] = {
        {"only built-in scripts", {{u"Sound Palette", u"", 2}, {u"Export", u"Tools", 0}}, ""},
        {"categories differing in case", {{u"One", u"Tools", 0}, {u"Two", u"tools", 0}}, "[Tools: One, Two]"},
        {"three plain scripts and a category",
         {{u"Zed", u"", 0}, {u"alpha", u"", 0}, {u"Gamma", u"Mix", 0}, {u"Beta", u"", 0}},
         "alpha, Beta, [Mix: Gamma], Zed"},
        {"a long category name is cut to 31 units",
         {{u"Long", u"A category name well beyond thirty-one units", 0}},
         "[A category name well beyond thi: Long]"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        // Without this, a category met in one case would already be known in the next.
        FepScriptCategoryStates.clear();
        Install(row.scripts);
        EXPECT_EQ(Describe(Build()), row.rows) << "the panel lists the wrong rows";
    }
}

TEST_F(FepScriptsPanel, CategoriesKeepTheirOpenState) {
    Install({{u"One", u"Beats", 0}, {u"Two", u"Audio", 0}});
    std::vector<FepScriptsPanelRow> rows = Build();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].isClosed && rows[1].isClosed) << "categories met together at the first build were shown open";

    SetFepScriptCategoryClosed(1, false);  // the user opens "Beats" (second in name order)
    // Exactly one category is new this time and is expected open, whereas two met at once started
    // closed.
    Install({{u"One", u"Beats", 0}, {u"Two", u"Audio", 0}, {u"Three", u"Chords", 0}});
    rows = Build();
    ASSERT_EQ(Describe(rows), "[Audio: Two], [Beats: One], [Chords: Three]");
    EXPECT_TRUE(rows[0].isClosed) << "a closed category opened by itself";
    EXPECT_FALSE(rows[1].isClosed) << "a category the user opened was closed again";
    EXPECT_FALSE(rows[2].isClosed) << "the one new category was not shown open";

    // Three categories were remembered; only "Chords" still has a script, so one state may remain.
    Install({{u"Three", u"Chords", 0}});
    Build();
    EXPECT_EQ(FepScriptCategoryStates.size(), 1u) << "categories that went away are still remembered";
}

TEST_F(FepScriptsPanel, RunningScriptsAreMarkedAndAClickStopsThem) {
    Install({{u"Runner", u"", 2}, {u"Sleeper", u"", 0}});
    std::vector<FepScriptsPanelRow> rows = Build();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].entries[1].isRunningColour) << "a running script is not drawn light blue";
    EXPECT_FALSE(rows[1].entries[1].isRunningColour) << "an idle script is drawn light blue";
    EXPECT_TRUE(rows[1].entries[2].isRightAligned) << "the shortcut is not right-aligned";

    // Cleared so that the 1 found after the clicks was set by them.
    FepScriptsPanelNeedsBuild = 0;
    // The click answers true whether or not it stops the script, so the state has to be checked
    // separately.
    EXPECT_TRUE(FepScriptsPanelRowClick(false, false, 1, kFepScriptsEntryShortcut));
    EXPECT_EQ(scripts_[0].state, kFepScriptRunning) << "a click on the shortcut stopped the script";
    EXPECT_TRUE(FepScriptsPanelRowClick(true, false, 1, kFepScriptsEntryScriptName));
    EXPECT_EQ(scripts_[0].state, kFepScriptRunning) << "a click with a flag stopped the script";
    EXPECT_TRUE(FepScriptsPanelRowClick(false, false, 1, kFepScriptsEntryScriptName));
    EXPECT_EQ(scripts_[0].state, kFepScriptIdle) << "a click on a running script's name did not stop it";
    EXPECT_EQ(FepScriptsPanelNeedsBuild, 1) << "the panel was not rebuilt after the click";
    // The rows are copies from the earlier build, so the colour can only change in a new one.
    rows = Build();
    EXPECT_FALSE(rows[0].entries[1].isRunningColour) << "a stopped script kept the running colour";
}

TEST_F(FepScriptsPanel, MenuEntriesGiveTooltipsAndTheEditGlyph) {
    Install({{u"Helper", u"", 0}});
    scripts_[0].description = u"Helps";
    scripts_[0].levelText = u"Programming Level: 2";
    std::u16string first;
    std::u16string second;
    // Starts at a value no check expects, so the 0 found later was written by a call.
    int32_t width = -1;
    int32_t height = -1;
    FepScriptEntryTooltip(kFepScriptCommandBase + 1, 1, nullptr, &first, &second, &width, &height);
    EXPECT_EQ(WideToUtf8(first.c_str()), "Open 'Helper' in FepScript Editor");
    EXPECT_EQ(WideToUtf8(second.c_str()), "Programming Level: 2");
    FepScriptEntryTooltip(kFepScriptCommandBase + 1, 0, nullptr, &first, &second, &width, &height);
    EXPECT_EQ(WideToUtf8(first.c_str()), "Helps");
    first = u"unchanged";
    // Only id 1 is installed, so base + 2 matches no script and the text must stay untouched.
    FepScriptEntryTooltip(kFepScriptCommandBase + 2, 0, nullptr, &first, &second, &width, &height);
    EXPECT_EQ(WideToUtf8(first.c_str()), "unchanged") << "an unknown script gave a tooltip";
    EXPECT_EQ(width, 0);
    EXPECT_EQ(FepScriptEntryGlyph(kFepScriptCommandBase + 1, 1), kFepScriptEditGlyph);
    EXPECT_EQ(FepScriptEntryGlyph(kFepScriptCommandBase + 1, 0), 0);
    EXPECT_EQ(FepScriptEntryGlyph(1004, 1), 0) << "a fixed FepScripts command got the edit glyph";
}
