// The editing view's furniture hover (see view_furniture_hover.h). Main thread only.
#include "editor/view_furniture_hover.h"

FurnitureHover ViewHover = {};
