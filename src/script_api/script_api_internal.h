// Shared inside the scripting API folder only: the functions that fill the type records of each file,
// called in order by ScriptModuleRegister. Never included from another folder.
#pragma once

void FillQuendalType();
void FillIteratorType();
void FillIndexedRangeTypes();
void FillFepNoteBarTypes();
void FillNoteBodyTypes();
void FillFepListTypes();
void FillBodyGroupTypes();
