// quendal.Feplist: a FepList file as a script sees it (valid while its path is set; the application's
// cached Feplist is made stale when the FepList is replaced), its methods new_fep and add_fep, which
// put Feps into the FepList, and its groups feps and selected_feps. Relies on the FepList (storage/),
// FepCreate (document/feps/fep_loading.h), the running script's folder (scripting/host/script_bridge.h) and
// the Sound Palette's rebuild for palette Feps. Main thread, interpreter lock held.
#include <string>

#include "document/feps/fep_loading.h"
#include "document/feps/fep_name_kinds.h"
#include "document/panel_refresh.h"
#include "document/tracks/track_table.h"
#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/path_strings.h"
#include "platform/system_string.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "script_api/fep_list_types.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "scripting/host/script_bridge.h"
#include "sounds/sound_library.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"
#include "storage/undo_change_set.h"

PyTypeObject FeplistType{};

namespace {

// Numbered names add_fep tries when the plain name is taken ("name 2" .. "name 511").
constexpr int32_t kFirstNumberedName = 2;
constexpr int32_t kLastNumberedName = 511;

FeplistObject* Of(PyObject* object) { return reinterpret_cast<FeplistObject*>(object); }

PyObject* RuntimeFail(const char* text) {
    SetScriptError(PyExc_RuntimeError, text, ScriptSuffix::None);
    return nullptr;
}

// ---- record slots

PyObject* CreateFeplist(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = reinterpret_cast<FeplistObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) SetAllocationError("Feplist");
    return reinterpret_cast<PyObject*>(self);
}

int InitFeplist(PyObject* object, PyObject* arguments, PyObject* keywords) {
    FeplistObject* self = Of(object);
    if (self->path[0] != 0 || self->groups != nullptr) return RefuseSecondInit("Feplist");
    char16_t path[kFeplistPathUnits];
    if (!ScriptParseFileArgument(arguments, keywords, path)) return -1;
    WideCopy(self->path, kFeplistPathUnits, path);
    self->groups = new ScriptDependents();
    return 0;
}

int TraverseFeplist(PyObject* object, visitproc visit, void* arg) {
    Py_VISIT(Of(object)->selectedGroup);
    return 0;
}

int ClearFeplist(PyObject* object) {
    Py_CLEAR(Of(object)->selectedGroup);
    return 0;
}

void ReleaseFeplist(PyObject* object) {
    PyObject_GC_UnTrack(object);
    FeplistObject* self = Of(object);
    ScriptDependentsFree(self->groups);
    Py_CLEAR(self->selectedGroup);
    Py_TYPE(object)->tp_free(object);
}

// ---- helpers of new_fep and add_fep

bool NameIsListed(const char16_t* name) { return FepListFindByName(name) >= 0; }

// The live (or a new) Fep object of entry index, after the panels were asked to refresh and a palette
// Fep's sounds were rebuilt.
PyObject* AddedFepObject(int32_t index) {
    RequestPanelRefresh();
    if (FepListIsBuiltInPalette(index, nullptr, false)) DLBuildSoundPalette();
    const FepListEntry& entry = FepListEntries[index];
    return ScriptFepObject(entry.fepId, entry.track, kScriptNotGiven);
}

// The path FepCreate is given for a name without folder: a palette name as it stands; otherwise a name
// whose extension is not ".fep" keeps it as part of the name ("Song.wav" becomes "Song.wav.fep").
std::u16string NewFepName(const char16_t* file) {
    std::u16string name = file;
    if (IsHashDelimitedName(file, true)) return name;
    char16_t extension[kSplitPathPartCapacity];
    _wsplitpath(file, nullptr, nullptr, nullptr, extension);
    if (_wcsicoll(extension, u".fep") != 0) name += u".fep";
    return name;
}

// Where add_fep copies a script's file into the library: "<folder><name><extension>" when neither a
// file nor an entry has that name, else the first "<folder><name> <n><extension>" (n = 2 .. 511)
// that neither a file nor an entry has; empty when every candidate is taken. Nothing is ever deleted.
std::u16string LibraryCopyPath(const char16_t* name, const char16_t* extension) {
    char16_t folder[kFolderPathCapacity];
    if (IsHashDelimitedName(name, true)) {
        GetSoundPalettesPath(folder, nullptr);
    } else {
        GetFepsPath(folder, nullptr);
    }
    WideAppend(folder, kFolderPathCapacity, u"/");
    char16_t candidate[kFeplistPathUnits];
    fb_swprintf(candidate, kFeplistPathUnits, u"%s%s%s", folder, name, extension);
    if (!NameIsListed(name) && FileExists(candidate) == 0) return candidate;
    for (int32_t n = kFirstNumberedName; n <= kLastNumberedName; ++n) {
        char16_t numbered[kSplitPathPartCapacity + 16];
        fb_swprintf(numbered, kSplitPathPartCapacity + 16, u"%s %d", name, n);
        fb_swprintf(candidate, kFeplistPathUnits, u"%s%s %d%s", folder, name, n, extension);
        if (!NameIsListed(numbered) && FileExists(candidate) == 0) return candidate;
    }
    return {};
}

// ---- methods

PyObject* NewFep(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!FeplistValidate(object, nullptr)) return nullptr;
    char16_t file[kFeplistPathUnits];
    if (!ScriptParseFileArgument(arguments, keywords, file)) return nullptr;
    char16_t name[kSplitPathPartCapacity];
    _wsplitpath(file, nullptr, nullptr, name, nullptr);
    std::u16string path = file;
    // A name without folder takes the unused file name FepCreate makes from it; an existing file of
    // that name is never deleted (it may be another FepList's document).
    if (name[0] != 0 && file[0] != u'/') path = NewFepName(file);
    const int32_t index = FepCreate(path.c_str(), 1, 1, 0);
    if (index < 0) return RuntimeFail("Fep could not be created");
    const int32_t track = FepListEntries[index].track;
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return RuntimeFail("Fep was not created");
    return AddedFepObject(index);
}

PyObject* AddFep(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!FeplistValidate(object, nullptr)) return nullptr;
    char16_t file[kFeplistPathUnits];
    if (!ScriptParseFileArgument(arguments, keywords, file)) return nullptr;
    char16_t name[kSplitPathPartCapacity];
    char16_t extension[kSplitPathPartCapacity];
    _wsplitpath(file, nullptr, nullptr, name, extension);
    if (name[0] == 0) return RuntimeFail("A valid file name must be specified.");
    std::u16string document = file;
    if (file[0] != u'/') {
        char16_t scriptFile[kFeplistPathUnits];
        fb_swprintf(scriptFile, kFeplistPathUnits, u"%s%s%s", CurrentFepScriptFolder(), u"/", file);
        document = scriptFile;
        if (FileExists(scriptFile) != 0) {
            const std::u16string copy = LibraryCopyPath(name, extension);
            if (!copy.empty() && CopyFile(scriptFile, copy.c_str()) == nullptr) document = copy;
        }
    }
    if (FileExists(document.c_str()) == 0) {
        SetScriptError(PyExc_FileNotFoundError, "Fep could not be added - file does not exist", ScriptSuffix::None);
        return nullptr;
    }
    const int32_t index = FepListAddFep(document.c_str(), 0, false, 1, false, false);
    if (index < 0) return RuntimeFail("Fep could not be added");
    if (FepListEntries[index].track < 0 && !FepListEnsureLoaded(index, nullptr, 0)) {
        return RuntimeFail("Fep could not be loaded");
    }
    const int32_t track = FepListEntries[index].track;
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return RuntimeFail("Fep was not loaded");
    DLStoreUndoStep(nullptr, 0, track, 0, 0);
    return AddedFepObject(index);
}

// ---- attributes

PyObject* GetFeps(PyObject* object, void*) {
    if (!FeplistValidate(object, nullptr)) return nullptr;
    return PyObject_CallFunctionObjArgs(reinterpret_cast<PyObject*>(&FepGroupType), object, nullptr);
}

PyObject* GetSelectedFeps(PyObject* object, void*) {
    if (!FeplistValidate(object, nullptr)) return nullptr;
    FeplistObject* self = Of(object);
    if (self->selectedGroup == nullptr) {
        self->selectedGroup =
            PyObject_CallFunctionObjArgs(reinterpret_cast<PyObject*>(&FepGroupType), object, Py_True, nullptr);
        if (self->selectedGroup == nullptr) return nullptr;
    }
    Py_INCREF(self->selectedGroup);
    return self->selectedGroup;
}

PyMethodDef feplistMethods[] = {
    {"new_fep", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(NewFep)), METH_VARARGS | METH_KEYWORDS,
     ":param str file:\n:rtype: quendal.Fep"},
    {"add_fep", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(AddFep)), METH_VARARGS | METH_KEYWORDS,
     ":param str file:\n:rtype: quendal.Fep"},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef feplistAttributes[] = {
    {"feps", GetFeps, nullptr, ":rtype: quendal.FepGroup", nullptr},
    {"selected_feps", GetSelectedFeps, nullptr, ":rtype: quendal.FepGroup", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bool FeplistValidate(PyObject* object, const char* label) {
    if (object == nullptr || !PyObject_TypeCheck(object, &FeplistType)) {
        return SetScriptErrorEither(PyExc_RuntimeError, "Feplist not found (1)", "%s is from a missing Feplist (1)",
                                    label, ScriptSuffix::Report);
    }
    if (Of(object)->path[0] == 0) {
        return SetScriptErrorEither(PyExc_RuntimeError,
                                    "Feplist not found - a new feplist may have been created or loaded",
                                    "%s is from a missing Feplist - has another Feplist been loaded?", label,
                                    ScriptSuffix::None);
    }
    return true;
}

PyObject* ScriptMakeFeplist(const char16_t* path) {
    const std::string utf8 = WideToUtf8(path);
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&FeplistType), "s", utf8.c_str());
}

bool ScriptParseFileArgument(PyObject* arguments, PyObject* keywords, char16_t* path) {
    static const char* names[] = {"file", nullptr};
    PyObject* file = nullptr;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "U", const_cast<char**>(names), &file)) return false;
    const char* utf8 = PyUnicode_AsUTF8(file);
    if (utf8 == nullptr) return false;
    const std::u16string wide = Utf8ToWide(utf8);
    if (wide.size() >= kFeplistPathUnits) {
        return SetScriptError(PyExc_ValueError, "'file' is too long", ScriptSuffix::None);
    }
    WideCopy(path, kFeplistPathUnits, wide.c_str());
    return true;
}

void FillFepListTypes() {
    ScriptTypeSpec feplist{};
    feplist.name = "quendal.Feplist";
    feplist.size = sizeof(FeplistObject);
    feplist.collected = true;
    feplist.create = CreateFeplist;
    feplist.init = InitFeplist;
    feplist.release = ReleaseFeplist;
    feplist.traverse = TraverseFeplist;
    feplist.clear = ClearFeplist;
    FillScriptType(&FeplistType, feplist);
    FeplistType.tp_methods = feplistMethods;
    FeplistType.tp_getset = feplistAttributes;
    FillFepGroupType();
    FillFepcutGroupType();
}
