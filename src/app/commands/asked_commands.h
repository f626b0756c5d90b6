// The application's commands that the units below it ask for through change records
// (document/document_changes.h): by editor key code (DocumentChange::ApplicationKeyCommand: the File
// menu's Open 15, Save 19, Save As 275 and Export 5, Cancel All Fepping 11, the switch to the previous Fep
// 426, Reset Selection 538, the vocal-project export 12, Update Source of the current Fep 531, Repeat Last
// Effect 18) and by menu command id (DocumentChange::TransportCommandAsked: the transport's 255-262;
// DocumentChange::HelpCommandAsked: the Help menu's 152-205; DocumentChange::LayerCommandAsked: the layers
// panel's popup commands, app/commands/layer_commands.h; DocumentChange::FepScriptExportAsked: the save
// panel of a FepScript's export, app/dialogs/file_panels.h). Each program's composition root
// (InstallShellHooks) installs the listeners. Main thread.
#pragma once

// Puts in the listeners that run the commands; a second call replaces the first call's listeners.
void InstallAskedCommands();
