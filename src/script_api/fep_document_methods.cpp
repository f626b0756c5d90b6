// The Fep's FepList document methods (see fep_document_methods.h). A removal while a preview of the
// track plays is left to the idle work; a removed or deleted Fep object stands for nothing afterwards.
// Relies on the FepList and its FepCuts, the project reader, the deferred track removal of the
// previews, the running script's folder and the Sound Palette's rebuild. Main thread; add_fepcut
// holds FepListMutex while it reads the document into the new FepCut.
#include "script_api/fep_document_methods.h"

#include <string>

#include "audio_io/playback/range_previews.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_name_kinds.h"
#include "document/panel_refresh.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "gui/panel_titles.h"
#include "platform/file_operations.h"
#include "platform/mutex.h"
#include "platform/path_strings.h"
#include "platform/wide_format.h"
#include "script_api/fep_list_types.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_validators.h"
#include "scripting/host/script_bridge.h"
#include "sounds/sound_library.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_marks.h"
#include "storage/project_open.h"

namespace {

FepObject* Of(PyObject* object) { return reinterpret_cast<FepObject*>(object); }

PyObject* Fail(PyObject* type, const char* text, ScriptSuffix suffix) {
    SetScriptError(type, text, suffix);
    return nullptr;
}

PyObject* Self(PyObject* object) {
    Py_INCREF(object);
    return object;
}

// Validation of remove and delete: a FepCut's track is resolved, a Fep is only looked up.
bool ValidateForRemoval(PyObject* object) {
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(Of(object)->fepId, &entry, &cut);
    return ScriptValidateFep(object, cut >= 0, nullptr);
}

// remove (deleteFile false) and delete.
PyObject* RemoveFep(PyObject* object, bool deleteFile) {
    if (!ValidateForRemoval(object)) return nullptr;
    FepObject* self = Of(object);
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(self->fepId, &entry, &cut);
    if (self->track != kScriptNoneIndex && DLDeferTrackRemoval(self->track, cut >= 0 ? 1 : 0) != 0) {
        // The preview of the track plays: the idle work removes the track once it stops.
        if (!ValidateForRemoval(object)) return nullptr;
        Py_RETURN_NONE;
    }
    const bool palette = entry >= 0 && FepListIsBuiltInPalette(entry, nullptr, false);
    FepDeleteById(self->fepId, deleteFile ? 1 : 0, 1);
    self->fepId = static_cast<uint32_t>(kScriptNoneIndex);
    self->track = kScriptNoneIndex;
    if (!deleteFile) {
        RequestPanelRefresh();
        if (palette) DLBuildSoundPalette();
    }
    if (self->levelObject != nullptr) {
        if (PyObject_SetAttrString(self->levelObject, "_owner", Py_None) != 0) return nullptr;
        Py_CLEAR(self->levelObject);
    }
    Py_RETURN_NONE;
}

}  // namespace

PyObject* FepAddFepcutMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    char16_t file[kFeplistPathUnits];
    if (!ScriptParseFileArgument(arguments, keywords, file)) return nullptr;
    char16_t name[kSplitPathPartCapacity];
    _wsplitpath(file, nullptr, nullptr, name, nullptr);
    int32_t entry = -1;
    DLTrackOwner(&entry, nullptr, Of(object)->track);
    if (entry < 0) return Fail(PyExc_RuntimeError, "Fep not found", ScriptSuffix::Report);
    if (name[0] == 0) return Fail(PyExc_RuntimeError, "A valid file name must be specified.", ScriptSuffix::None);
    char16_t path[kFeplistPathUnits];
    if (file[0] == u'/') {
        fb_swprintf(path, kFeplistPathUnits, u"%s", file);
    } else {
        fb_swprintf(path, kFeplistPathUnits, u"%s%s%s", CurrentFepScriptFolder(), u"/", file);
    }
    if (FileExists(path) == 0) {
        return Fail(PyExc_FileNotFoundError, "Fepcut could not be added - file does not exist", ScriptSuffix::None);
    }
    int32_t cut = -1;
    if (FepCutAdd(entry, name, 0, &cut, 0, 1) < 0 || cut < 0) {
        return Fail(PyExc_RuntimeError, "Fepcut could not be created", ScriptSuffix::Report);
    }
    WaitForMutex(&FepListMutex, kWaitForever);
    FepCutEntry& record = FepListEntries[entry].cuts[cut];
    record.flags |= kFepCutMadeByScript;
    const int32_t track = record.track;
    if (DLOpenProject(path, entry, false, false, false, 0, 0, false, -1, track, 0, 0, 0, 0) < 0) {
        ReleaseMutex(&FepListMutex);
        return Fail(PyExc_RuntimeError, "Fep could not be loaded", ScriptSuffix::None);
    }
    DLTracks[track].audioTrack = static_cast<uint16_t>(FepListEntries[entry].track);
    FepListSetChanged(entry, true, cut);
    RequestPanelRefresh();
    if (FepListIsBuiltInPalette(entry, nullptr, false)) DLBuildSoundPalette();
    const FepCutEntry& made = FepListEntries[entry].cuts[cut];
    const uint32_t fepId = made.fepId;
    const int32_t madeTrack = made.track;
    ReleaseMutex(&FepListMutex);
    return ScriptFepObject(fepId, madeTrack, kScriptNotGiven);
}

PyObject* FepRemoveMethod(PyObject* object, PyObject*) { return RemoveFep(object, false); }

PyObject* FepDeleteMethod(PyObject* object, PyObject*) { return RemoveFep(object, true); }

PyObject* FepShowInPanelMethod(PyObject* object, PyObject*) {
    if (!ScriptValidateFep(object, false, nullptr)) return nullptr;
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(Of(object)->fepId, &entry, &cut);
    RevealFepInPanel(entry, cut);
    return Self(object);
}
