// The FepList's script tests: the scripting fixture with the application's FepCut and FepList services
// installed as at start-up (so that new Feps, FepCuts and FepLists tell the script objects), the
// application object in the namespace as `app`, and helpers that read the Fep objects a loop returned
// and write a project file of the fixture track. The services in place before are put back afterwards.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "app/fep_cut_services.h"
#include "document/feps/fep_cut_hooks.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "script_api/script_object_records.h"
#include "script_fixture.h"
#include "scripting/host/python_host.h"
#include "storage/project_save.h"
#include "support/test_files.h"

class FepListScriptFixture : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        previous_ = SetFepCutHooks(FepCutHooks{});
        InstallFepCutServices();
        PyDict_SetItemString(globals_, "app", ScriptingObject);
        Run("import weakref");
        // The fixture's Fep gets a document on disk, so that making room for new Feps unloads it
        // instead of dropping it as missing.
        const std::string document = FreshTestFolder("fixture_fep") + "/Fixture.fep";
        ASSERT_TRUE(WriteFixtureProject(document)) << "the fixture's document could not be written";
        WideCopy(FepListEntries[0].documentPath, kFepPathCapacity, Utf8ToWide(document).c_str());
        WideCopy(FepListEntries[0].name, kFepNameCapacity, u"Fixture");
    }
    void TearDown() override {
        ScriptApiFixture::TearDown();
        SetFepCutHooks(previous_);
    }

    // The Fep ids and progress values of a list of quendal.Fep objects (a global of the namespace).
    std::vector<uint32_t> FepIds(const char* list) {
        std::vector<uint32_t> ids;
        PyObject* items = Global(list);
        for (Py_ssize_t i = 0; items != nullptr && i < PyList_Size(items); ++i) {
            ids.push_back(reinterpret_cast<FepObject*>(PyList_GetItem(items, i))->fepId);
        }
        return ids;
    }
    std::vector<double> Progress(const char* list) {
        std::vector<double> values;
        PyObject* items = Global(list);
        for (Py_ssize_t i = 0; items != nullptr && i < PyList_Size(items); ++i) {
            values.push_back(reinterpret_cast<FepObject*>(PyList_GetItem(items, i))->progress);
        }
        return values;
    }
    // The ids of the FepList's entries in order.
    static std::vector<uint32_t> EntryIds() {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < FepListCount; ++i) ids.push_back(FepListEntries[i].fepId);
        return ids;
    }
    // Writes the fixture track as a project file at path (UTF-8); false when the save failed.
    bool WriteFixtureProject(const std::string& path) {
        const std::u16string wide = Utf8ToWide(path);
        return DLSaveProject(wide.c_str(), 0, true, false, false, track_, false, 0) == 1;
    }
    // Writes the document of every loaded entry whose file lies in the temporary home, as a user saving
    // would, so that making room for a new Fep unloads the older ones instead of dropping them as
    // missing. The built-in palettes the application loads from its resources are never written.
    static void SaveLoadedDocuments() {
        const std::u16string home = Utf8ToWide(std::getenv("HOME"));
        for (uint32_t i = 0; i < FepListCount; ++i) {
            const FepListEntry& entry = FepListEntries[i];
            if (entry.track < 0 || std::u16string(entry.documentPath).rfind(home + u"/", 0) != 0) continue;
            EXPECT_EQ(DLSaveProject(entry.documentPath, static_cast<int32_t>(i), true, false, false, entry.track,
                                    false, 0),
                      1)
                << "the document of entry " << i << " could not be written";
        }
    }
    // Runs fl.new_fep(name) for each name, saving the documents after each.
    void NewFeps(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            Run("fl.new_fep(" + Quoted(name) + ")\n");
            SaveLoadedDocuments();
        }
    }
    // Python text of a str literal.
    static std::string Quoted(const std::string& text) { return "'" + text + "'"; }

private:
    FepCutHooks previous_{};
};
