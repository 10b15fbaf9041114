// File chooser: lists a data sub-folder by suffix; dragging across the box
// picks an entry, releasing inside it reports the name.
#pragma once
#include <string>
#include <vector>

#include "GuiObject.h"

class GuiFiles : public GuiObject {
public:
    GuiFiles();

    void init(int id, std::string name, int x, int y, int width, int height,
              std::string value, std::string subPath, std::string suffix);

    // Lists the folder into fileNames; returns the widest name's width in the param font.
    int getFileList();
    // Selects the entry of that name, else the first entry.
    void setValue(std::string name);

    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    int selected = 0;
    int count = 0;
    std::string value;
    std::string previousValue;
    std::string subPath;
    std::string suffix;
    std::vector<std::string> fileNames;
};
