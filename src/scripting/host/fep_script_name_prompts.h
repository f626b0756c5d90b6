// Naming FepScripts and their files: the prompts for a script's name (renaming or copying) and for a
// script file's name, with their rules and messages, and copying a script folder under a new name,
// which is then installed and opened in the editor. Prompts through the single-line text prompt; main
// thread only.
#pragma once

#include <string>

struct QDFepScript;

// Asks for a script name: the script's name as default, or for a duplicate the first free of
// "<name> - Copy" and "<name> - Copy (n)". Repeats until the name keeps the name rule (not "." or
// "..", under 128 units) and is not in use by another folder; empty when cancelled.
std::u16string AskFepScriptName(const QDFepScript* instance, bool duplicate);
// Asks for a new name of the file at path (its folder and extension stay); a ".py" file takes the
// strict Python rule. Repeats until the name is valid and free; true with path rebuilt, false when
// cancelled.
bool AskScriptFileName(std::u16string* path);
// Asks for a new script's name and template with the new-FepScript dialog, proposing "New FepScript"
// made unique; repeats with the name rule's and "That name is already in use." messages until the name
// is valid and free. Empty when cancelled, or when asked again while the dialog is up.
std::u16string AskNewFepScriptName();
// Makes a new FepScript: the chosen template's folder is copied under the new name, installed and
// opened in the editor; "Use existing FepScript" opens the editor without a document. False when the
// user cancelled or no script was made.
bool NewFepScriptFromTemplate();
// Copies the script under a prompted name and opens the copy; null when none was made.
QDFepScript* MakeEditableFepScriptCopy(QDFepScript* instance);
// Copies the folder tree to a folder of that name in the FepScripts folder, installs it and opens it
// in the editor; null (with "Cannot find FepScript duplicate to edit.") when it is not found.
QDFepScript* DuplicateFepScriptFolder(const char16_t* sourceFolder, const char16_t* newName);
