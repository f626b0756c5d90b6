// The consumers of the main view's events (see view_event_services.h). Main thread.
#include "gui/view_event_services.h"

ViewEventServices ViewServices = {};

ViewEventServices SetViewEventServices(ViewEventServices services) {
    ViewEventServices previous = ViewServices;
    ViewServices = services;
    return previous;
}
