// The services that the layer commands reach through document/layer_commands.h: the instrument table
// and its file, the layer operations of recognition, the side panels, the new-layer mark and the
// yes/no question. Main thread.
#pragma once

// Installs them (SetLayerCommandHooks). Start-up, main thread; InstallShellHooks calls it.
void InstallLayerCommandServices();
