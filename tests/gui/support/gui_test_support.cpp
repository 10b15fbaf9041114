/*
 * Resolves fixture paths and drives the shared Gui root: buildText writes the text to a file and
 * builds from it, while panelAt and widgetAt index the root's panels and widgets, giving null when
 * out of range.
 */
#include "gui_test_support.h"

std::string fixture(const std::string& name) { return std::string(GUI_TEST_FIXTURES) + "/" + name; }

bool buildText(const std::string& xml, const std::string& name) {
    const std::string path = guitest::writeFile(name, xml);
    return Gui::Instance(&guitest::listener())->buildFromXml(path);
}

GuiPanel* panelAt(size_t i) {
    Gui* gui = Gui::Instance(nullptr);
    return i < gui->panels.size() ? static_cast<GuiPanel*>(gui->panels[i]) : nullptr;
}

GuiObject* widgetAt(size_t panel, size_t widget) {
    GuiPanel* p = panelAt(panel);
    return p && widget < p->widgets.size() ? p->widgets[widget] : nullptr;
}
