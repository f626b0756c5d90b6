// Role binding of the ARA-style layer: one plug-in instance (its audio processor) records the document
// controller it is bound to and the roles it was given; bound in the playback-renderer role it owns the
// controller's playback renderer for that instance. Binding happens once, on the host's main thread; the
// host ends its plug-in instances before the document controller they are bound to.
#pragma once

#include "ara_document_controller.h"
#include "ara_playback_renderer.h"

namespace ARA::PlugIn {

class PlugInExtension {
public:
    PlugInExtension() = default;
    ~PlugInExtension();
    PlugInExtension(const PlugInExtension&) = delete;
    PlugInExtension& operator=(const PlugInExtension&) = delete;

    // Binds to controller in assignedRoles (a subset of knownRoles). Returns false, binding nothing, when
    // already bound, when controller is missing or when a role is assigned that is not known.
    bool bindToDocumentControllerWithRoles(DocumentController* controller, RoleFlags knownRoles,
                                           RoleFlags assignedRoles);

    DocumentController* getDocumentController() const { return controller_; }
    RoleFlags getAssignedRoles() const { return roles_; }
    PlaybackRenderer* getPlaybackRenderer() const { return renderer_; }  // nullptr unless in that role

private:
    DocumentController* controller_ = nullptr;
    RoleFlags roles_ = 0;
    PlaybackRenderer* renderer_ = nullptr;
};

}  // namespace ARA::PlugIn
