// Shared inside the scripting API folder only: the functions that fill the static type records of the
// module's 21 types, one per file of types, called by ScriptModuleRegister before the interpreter
// starts (the readying order is quendal_module.cpp's table). Never included from another folder.
// Main thread.
#pragma once

void FillQuendalType();
void FillIteratorType();
void FillIndexedRangeTypes();
// The members of quendal.SliceRange (its record is filled by FillIndexedRangeTypes, which calls this).
void FillSliceRangeMembers();
void FillSliceType();
void FillFepNoteBarTypes();
void FillHarmonicType();
void FillLayerType();
void FillLayerSliceType();
void FillFepListTypes();
void FillBodyGroupTypes();
void FillViewType();
