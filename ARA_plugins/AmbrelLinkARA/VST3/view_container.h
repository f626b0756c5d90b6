// FepLink's one view: the logo, which opens the current document's regions in Korvo when clicked inside
// its active area, shows the hover picture while the pointer is over that area, and the missing-ARA
// picture when no document controller exists in the process. Its creator makes it known to the view
// factory as "AmbrelLinkViewContainer" when the bundle is loaded. User interface thread (the host's main
// thread, like the controller's document calls).
#pragma once

#include "vstgui/vstgui_view.h"

namespace VSTGUI {

constexpr const char* kFepLinkLogoBitmap = "FepLink4KLogo_768#2x.png";
constexpr const char* kFepLinkHoverBitmap = "FepLink4KLogo_768_EditHover#2x.png";
constexpr const char* kFepLinkMissingARABitmap = "FepLink4KLogo_768_MissingARA#2x.png";

class AmbrelLinkViewContainer : public CViewContainer {
public:
    // Loads the three bitmaps, each at scale factor 2.0; a copy shares them.
    explicit AmbrelLinkViewContainer(const CRect& size);

    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    // x >= 25, y >= 7, x < width - 24 and y < height - 6, the position truncated to whole points.
    bool isInActiveArea(const CPoint& where) const;

    const SharedBitmap& logo() const { return logo_; }
    const SharedBitmap& hover() const { return hover_; }
    const SharedBitmap& missingARA() const { return missingARA_; }

private:
    SharedBitmap logo_;
    SharedBitmap hover_;
    SharedBitmap missingARA_;
};

// Makes AmbrelLinkViewContainer (768 x 445 at the origin) for the view factory.
class AmbrelLinkViewContainerFactory : public ViewCreatorAdapter {
public:
    AmbrelLinkViewContainerFactory() { UIViewFactory::registerViewCreator(*this); }
    const char* getViewName() const override { return "AmbrelLinkViewContainer"; }
    const char* getBaseViewName() const override { return "CViewContainer"; }
    CView* create() const override { return new AmbrelLinkViewContainer(CRect{0, 0, 768, 445}); }
};

}  // namespace VSTGUI
