// FepLink's view and its creator; see view_container.h. The creator is registered with the view factory by
// a static object when the bundle is loaded. User interface thread.
#include "view_container.h"

#include <cmath>

#include "document_controller.h"

namespace VSTGUI {

namespace {

SharedBitmap LoadBitmap(const char* resource) {
    auto bitmap = std::make_shared<CBitmap>(resource);
    // At scale factor 2.0 two bitmap pixels cover one view point, so 1536 pixels would span a 768
    // point width.
    bitmap->setScaleFactor(2.0);
    return bitmap;
}

// Its constructor registers the object itself by reference, so it has to be static and outlive its
// use by the view factory.
const AmbrelLinkViewContainerFactory creatorAtLoad;

}  // namespace

AmbrelLinkViewContainer::AmbrelLinkViewContainer(const CRect& size)
    : CViewContainer(size),
      logo_(LoadBitmap(kFepLinkLogoBitmap)),
      hover_(LoadBitmap(kFepLinkHoverBitmap)),
      missingARA_(LoadBitmap(kFepLinkMissingARABitmap)) {}

bool AmbrelLinkViewContainer::isInActiveArea(const CPoint& where) const {
    const double x = std::trunc(where.x);
    const double y = std::trunc(where.y);
    const double width = getViewSize().getWidth();
    const double height = getViewSize().getHeight();
    // For the 768 x 445 view this accepts x from 25 to 743 and y from 7 to 438. Truncation makes
    // 743.9 count as inside and 24.9 as outside.
    return x >= 25 && y >= 7 && x < width - 24 && y < height - 6;
}

CMouseEventResult AmbrelLinkViewContainer::onMouseMoved(CPoint& where, const CButtonState&) {
    if (currentController == nullptr) {
        setBackground(missingARA_);
    } else {
        setBackground(isInActiveArea(where) ? hover_ : logo_);
    }
    return kMouseEventHandled;
}

CMouseEventResult AmbrelLinkViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (currentController == nullptr) {
        setBackground(missingARA_);
        return kMouseEventHandled;
    }
    // Only the left button alone counts; left and right together are passed on as not handled.
    if ((buttons & kAnyButton & ~kLButton) != 0 || (buttons & kLButton) == 0) return kMouseEventNotHandled;
    if (isInActiveArea(where)) {
        currentController->openRegionsInMainApp();
        // The hover picture gives way to the logo until the next mouse move chooses again.
        setBackground(logo_);
    }
    return kMouseEventHandled;
}

}  // namespace VSTGUI
