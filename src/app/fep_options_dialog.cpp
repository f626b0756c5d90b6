// The Fep options dialog (see fep_options_dialog.h). Main thread.
#include "app/fep_options_dialog.h"

bool FepOptionsDialogRun() { return true; }
