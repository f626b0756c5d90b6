// The FepList's notices to the live Fep, Feplist, FepGroup and FepcutGroup script objects (see
// fep_object_notices.h). Relies on the application object's Fep registry and cached Feplist, the
// Fep object's FepCut notice and the FepList table. Main thread, interpreter lock taken for each notice.
#include "script_api/fep_object_notices.h"

#include "platform/task.h"
#include "script_api/fep_list_types.h"
#include "script_api/fep_object_registries.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_registry.h"
#include "scripting/host/python_host.h"
#include "storage/fep_list.h"

namespace {

// Holds the interpreter lock for a notice's run, when an interpreter runs on the main thread; an error
// the caller had pending is kept, any error met during the notice is dropped.
class NoticeLock {
public:
    NoticeLock() : active_(Py_IsInitialized() != 0 && IsMainTask()) {
        if (!active_) return;
        state_ = ScriptGILEnsure();
        PyErr_Fetch(&type_, &value_, &traceback_);
    }
    ~NoticeLock() {
        if (!active_) return;
        PyErr_Clear();
        PyErr_Restore(type_, value_, traceback_);
        ScriptGILRelease(state_);
    }
    NoticeLock(const NoticeLock&) = delete;
    NoticeLock& operator=(const NoticeLock&) = delete;
    bool Active() const { return active_; }

private:
    bool active_;
    int32_t state_ = 0;
    PyObject* type_ = nullptr;
    PyObject* value_ = nullptr;
    PyObject* traceback_ = nullptr;
};

// The Fep id of the entry's Fep (cut -1) or FepCut; kNoFepId when there is none.
uint32_t FepIdAt(int32_t entryIndex, int32_t cut) {
    if (entryIndex < 0 || static_cast<uint32_t>(entryIndex) >= FepListCount) return kNoFepId;
    const FepListEntry& entry = FepListEntries[entryIndex];
    if (cut < 0) return entry.fepId;
    return cut < entry.cutCount ? entry.cuts[cut].fepId : kNoFepId;
}

void Invalidate(PyObject* object) {
    auto* fep = reinterpret_cast<FepObject*>(object);
    fep->fepId = kNoFepId;
    fep->track = kScriptNoneIndex;
}

// Tells the live Fep object of the entry's own Fep that FepCut cut was added or removed.
void TellEntryFep(int32_t entryIndex, int32_t cut, bool removed) {
    PyObject* fep = ScriptFindFepObject(FepIdAt(entryIndex, -1));
    if (fep == nullptr) return;
    ScriptFepCutsChanged(reinterpret_cast<FepObject*>(fep), cut, removed);
    Py_DECREF(fep);
}

}  // namespace

void ScriptRefreshFeplistObjects() {
    NoticeLock lock;
    QuendalObject* application = lock.Active() ? ScriptApplicationObject() : nullptr;
    if (application == nullptr) return;
    if (application->fepRegistry != nullptr) {
        for (auto& entry : *application->fepRegistry) {
            PyObject* fep = ScriptWeakTarget(entry.second);
            if (fep != nullptr && PyObject_TypeCheck(fep, &FepType)) Invalidate(fep);
        }
    }
    if (application->feplist != nullptr && PyObject_TypeCheck(application->feplist, &FeplistType)) {
        reinterpret_cast<FeplistObject*>(application->feplist)->path[0] = 0;
    }
}

void ScriptRegisterFep(int32_t entryIndex, int32_t cut) {
    NoticeLock lock;
    if (!lock.Active() || ScriptApplicationObject() == nullptr) return;
    if (cut >= 0) {
        TellEntryFep(entryIndex, cut, false);
        return;
    }
    FepGroupsShiftIterators(entryIndex, false);
}

void ScriptUnregisterFep(int32_t entryIndex, int32_t cut) {
    NoticeLock lock;
    if (!lock.Active() || ScriptApplicationObject() == nullptr) return;
    PyObject* fep = ScriptFindFepObject(FepIdAt(entryIndex, cut));
    if (fep != nullptr) {
        Invalidate(fep);
        Py_DECREF(fep);
    }
    if (cut >= 0) {
        TellEntryFep(entryIndex, cut, true);
        return;
    }
    FepGroupsShiftIterators(entryIndex, true);
}

void ScriptFepUnloaded(uint32_t fepId) {
    NoticeLock lock;
    if (!lock.Active()) return;
    PyObject* fep = ScriptFindFepObject(fepId);
    if (fep == nullptr) return;
    reinterpret_cast<FepObject*>(fep)->track = kScriptNoneIndex;
    Py_DECREF(fep);
}
