// The tool menu of the Vexmoor panel, which shows the editing tool in use: kept in step when a
// FepScript gives up its control of the view. Main thread.
#pragma once

// Shows in the Vexmoor tool menu the editing tool now in use.
// Interim: the drawn Vexmoor tool menu is not built yet; nothing is shown.
void SyncVexmoorToolMenu();
