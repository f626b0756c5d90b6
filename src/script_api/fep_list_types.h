// The script types of the FepList: quendal.Feplist (a FepList file as a script sees it; stale once
// another FepList is loaded or created), quendal.FepGroup (all Feps, or the marked ones, read afresh
// at every step) and quendal.FepcutGroup (the FepCuts of one Fep). What the application object and the
// FepList's notices use of them: validation, making a Feplist, and the shifting of their live
// iterators after Feps or FepCuts were inserted or removed. Main thread, interpreter lock held.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

// RuntimeError "Feplist not found (1)" for no object; "Feplist not found - a new feplist may have been
// created or loaded" for a stale one; with a label the "%s is from a missing Feplist" forms.
bool FeplistValidate(PyObject* object, const char* label);
// quendal.Feplist(path): new reference, or null with the error.
PyObject* ScriptMakeFeplist(const char16_t* path);

// Parses the one required str argument "file" (positional or keyword) of the FepList methods into
// path (kFeplistPathUnits units); ValueError "'file' is too long" for a path of kFeplistPathUnits
// units or more. False with the error.
bool ScriptParseFileArgument(PyObject* arguments, PyObject* keywords, char16_t* path);

// The FepGroup's validation: "FepGroup not found", "FepGroup is from a missing Feplist (1)", and the
// stale-Feplist text.
bool FepGroupValidate(PyObject* object);
// After a Fep was inserted at (or removed from) entry: the live iterators of every valid FepGroup in
// the group registry of the application's cached Feplist at or after entry move up (down; one at 0
// goes back before the first item). Never raises.
void FepGroupsShiftIterators(int32_t entry, bool removed);

// The FepcutGroup's validation: "FepcutGroup not found", then its Fep's (labelled "FepcutGroup").
bool FepcutGroupValidate(PyObject* object);
// After FepCut cut of the group's Fep was inserted (removed): the group's live iterators at or after
// it move up (down; one at 0 goes back before the first item).
void FepcutGroupShiftIterators(PyObject* group, int32_t cut, bool removed);

// Fill the type records (before the interpreter readies them); FillFepListTypes calls both.
void FillFepGroupType();
void FillFepcutGroupType();
