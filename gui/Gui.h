// The toolkit root: the ordered panel list, the ISACTIVE/DOUPDATE switches,
// the definition-file build and the routing of draw, pointer and pushes.
// The whole toolkit is main-thread only: its elements, the shared globals and
// document, and the listener calls all live on the thread that draws, with
// no lock anywhere.
#pragma once
#include <string>
#include <vector>

#include "GuiGlobals.h"
#include "GuiObject.h"
#include "GuiTypes.h"

class GuiPanel;

class Gui {
public:
    // The first call creates the root with this listener; later calls ignore it.
    static Gui* Instance(GuiListener* listener);

    void update(int id, int valueKind, void* data, int length);
    void draw();
    void mousePressed(int x, int y, int button);
    void mouseDragged(int x, int y, int button);
    void mouseReleased(int x, int y, int button);

    // Replaces the panels with the file's; false (and one console line) when
    // the file does not load, is not XML or lacks exactly one UI; false
    // silently when called from inside a running build.
    bool buildFromXml(std::string file);
    GuiPanel* addPanel(int id, std::string name, int x, int y, int border, int spacing);

    bool isActive = false;
    bool doUpdate = false;
    bool isReady = true;
    GuiGlobals* globals;
    std::vector<GuiObject*> panels;

    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

private:
    explicit Gui(GuiListener* listener);
    ~Gui();   // at program end: frees the panels

    // Calls from the listener may rebuild while an old widget is still on the
    // stack: retired panels are freed when the outermost root call returns.
    struct CallScope {
        explicit CallScope(Gui* g);
        ~CallScope();
        Gui* gui;
    };
    void freeRetired();
    // Hands a root call to each panel in turn until `call` returns true.
    template <class F>
    void offerToPanels(F call);

    std::vector<GuiObject*> retired_;
    int depth_ = 0;
    unsigned generation_ = 0;   // bumped whenever `panels` is replaced
};
