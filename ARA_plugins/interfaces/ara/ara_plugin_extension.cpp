// Role binding of one plug-in instance to a document controller; see ara_plugin_extension.h. The renderer
// made for the playback-renderer role is handed back to the controller when the instance ends.
// Host's main thread.
#include "ara_plugin_extension.h"

#include "ara_debug.h"

namespace ARA::PlugIn {

PlugInExtension::~PlugInExtension() {
    if (renderer_ != nullptr) {
        controller_->destroyPlaybackRenderer(renderer_);
    }
}

bool PlugInExtension::bindToDocumentControllerWithRoles(DocumentController* controller, RoleFlags knownRoles,
                                                        RoleFlags assignedRoles) {
    if (controller_ != nullptr || controller == nullptr || (assignedRoles & ~knownRoles) != 0) {
        ARA_VALIDATE(false, "bindToDocumentControllerWithRoles: already bound, no controller or unknown role");
        return false;
    }
    controller_ = controller;
    roles_ = assignedRoles;
    if ((assignedRoles & kPlaybackRendererRole) != 0) {
        renderer_ = controller->createPlaybackRenderer();
    }
    return true;
}

}  // namespace ARA::PlugIn
