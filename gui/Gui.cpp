/*
 * Routes drawing, pointer events and value pushes to the top-level panels in list order, and
 * replaces that list from an XML definition file. Each root call opens a CallScope that counts
 * nesting depth. Panels replaced during a call are moved to a retired list rather than deleted,
 * and they are freed only when the outermost scope closes, so a widget whose listener starts a
 * rebuild is not deleted while its code is still running. A generation counter, bumped on each
 * replacement, stops a walk that is still running over a list that has just changed. The root is a
 * single instance reached through Instance, and its destructor frees both live and retired panels.
 */
#include "Gui.h"

#include <cstdio>

#include "GuiPanel.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofUtils.h"

Gui* Gui::Instance(GuiListener* listener) {
    // A function-local static is built once, on the first call, with that call's listener.
    static Gui instance(listener);
    return &instance;
}

Gui::Gui(GuiListener* listener) : globals(GuiGlobals::Instance()) {
    globals->listener = listener;
}

Gui::~Gui() {
    retired_.insert(retired_.end(), panels.begin(), panels.end());
    panels.clear();
    freeRetired();
}

// Depth counts the root calls now on the stack; a listener that re-enters update or buildFromXml
// only deepens it.
Gui::CallScope::CallScope(Gui* g) : gui(g) { ++gui->depth_; }

Gui::CallScope::~CallScope() {
    // Only the scope that takes depth back to zero frees anything, so nested calls leave retired
    // panels alive.
    if (--gui->depth_ == 0) gui->freeRetired();
}

void Gui::freeRetired() {
    // Move out first: a destructor must not see a half-cleared list.
    std::vector<GuiObject*> doomed;
    // Panels retired while these are being deleted land in the fresh retired_ and wait for the
    // next outermost return.
    doomed.swap(retired_);
    for (GuiObject* p : doomed) delete p;
}

template <class F>
void Gui::offerToPanels(F call) {
    CallScope scope(this);
    // If a call rebuilds, generation_ changes and the walk ends after that panel, so the new
    // panels are not offered the same event.
    const unsigned gen = generation_;
    // Indexed walk: a listener called from inside may rebuild the list.
    for (size_t i = 0; i < panels.size() && gen == generation_; ++i)
        if (call(panels[i])) return;
}

void Gui::update(int id, int valueKind, void* data, int length) {
    // Pushes go through when either switch is on, so doUpdate lets values reach panels that are
    // not shown.
    if (!isActive && !doUpdate) return;
    offerToPanels([&](GuiObject* p) { return p->update(id, valueKind, data, length); });
}

void Gui::draw() {
    if (!isActive) return;
    ofEnableAlphaBlending();
    // Returning false makes every panel draw, in list order, so later panels paint over earlier
    // ones.
    offerToPanels([](GuiObject* p) {
        p->draw();
        return false;
    });
    ofDisableAlphaBlending();
}

void Gui::mousePressed(int x, int y, int button) {
    if (!isActive) return;
    offerToPanels([&](GuiObject* p) { return p->mousePressed(x, y, button); });
}

void Gui::mouseDragged(int x, int y, int button) {
    if (!isActive) return;
    offerToPanels([&](GuiObject* p) { return p->mouseDragged(x, y, button); });
}

void Gui::mouseReleased(int x, int y, int button) {
    if (!isActive) return;
    offerToPanels([&](GuiObject* p) {   // every panel hears a release
        p->mouseReleased(x, y, button);
        return false;
    });
}

GuiPanel* Gui::addPanel(int id, std::string name, int x, int y, int border, int spacing) {
    // The panel is owned by `panels` from here; it is freed only through the retired list.
    auto* panel = new GuiPanel;
    panel->init(id, name, x, y, border, spacing);
    panels.push_back(panel);
    return panel;
}

bool Gui::buildFromXml(std::string file) {
    // isReady stays false for the length of a build, so a call made from inside a running build
    // returns false here without a message.
    if (!isReady) return false;
    CallScope scope(this);
    ofxXmlSettings& xml = globals->xml;
    if (!xml.loadFile(file)) {
        const char* why = "not well-formed XML";
        switch (xml.lastLoadError()) {
            case ofxXmlSettings::LoadError::Unreadable: why = "the file cannot be read"; break;
            case ofxXmlSettings::LoadError::TooDeep: why = "its elements are nested too deep"; break;
            default: break;
        }
        std::printf("Gui: cannot build from \"%s\": %s (%s)\n", file.c_str(), why, xml.lastError().c_str());
        return false;
    }
    const int roots = xml.getNumTags("UI");
    // Zero UI elements and two or more are both rejected before anything is changed.
    if (roots != 1) {
        std::printf("Gui: cannot build from \"%s\": it holds %d UI elements, not exactly one\n",
                    file.c_str(), roots);
        return false;
    }

    // The old panels stay alive until the outermost root call returns.
    retired_.insert(retired_.end(), panels.begin(), panels.end());
    panels.clear();
    // Bumping the generation stops any walk still running over the old list.
    ++generation_;
    isReady = false;
    globals->xmlFile = file;
    xml.pushTag("UI", 0);
    isActive = globals->readInt("ISACTIVE", 0) != 0;
    doUpdate = globals->readInt("DOUPDATE", 0) != 0;
    globals->buildFromXml();
    const int n = xml.getNumTags("OBJECT");
    for (int i = 0; i < n; ++i) {
        if (ofExitRequested()) break;   // the program is ending: the panels built so far stay
        // An OBJECT that cannot be entered is skipped without popTag, since nothing was pushed.
        if (!xml.pushTag("OBJECT", i)) continue;
        const int id = globals->readInt("ID", 0);
        const std::string type = globals->readString("TYPE", "");
        const std::string name = globals->readString("NAME", "");
        const int left = globals->readInt("LEFT", 0);
        const int top = globals->readInt("TOP", 0);
        const int border = globals->readInt("BORDER", 0);
        const int spacing = globals->readInt("SPACING", 0);
        // Only top-level objects typed as panels are built; any other type is passed over.
        if (type == kGui_Tags[kGui_Type_Panel]) {
            GuiPanel* panel = addPanel(id, name, left, top, border, spacing);
            panel->buildFromXml();
        }
        xml.popTag();
    }
    xml.popTag();
    isReady = true;
    // When exit was requested during the build, the result is false even though some panels were
    // built.
    return !ofExitRequested();
}
