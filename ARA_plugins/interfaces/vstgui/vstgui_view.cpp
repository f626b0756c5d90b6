// The view factory's table of view creators by name; see vstgui_view.h. User interface thread.
#include "vstgui/vstgui_view.h"

#include <map>

namespace VSTGUI::UIViewFactory {

namespace {
std::map<std::string, const IViewCreator*>& Creators() {
    static std::map<std::string, const IViewCreator*> creators;
    return creators;
}
}  // namespace

void registerViewCreator(const IViewCreator& creator) { Creators()[creator.getViewName()] = &creator; }

const IViewCreator* getViewCreator(const std::string& name) {
    const auto found = Creators().find(name);
    return found != Creators().end() ? found->second : nullptr;
}

}  // namespace VSTGUI::UIViewFactory
