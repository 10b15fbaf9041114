/*
 * Keeps a file chooser's list of names from the shared directory lister, filtered by suffix, and
 * maps the pointer's horizontal position onto an index into that list. A press remembers the
 * current name, dragging changes the selection, and release either reports the name to the
 * listener or restores the remembered one. Pushes from the listener can rescan the folder or
 * select a name. State is saved as the chosen name with its folder and suffix.
 */
#include "GuiFiles.h"

#include <cstdio>

#include "GuiWidgetUtil.h"
#include "ofGraphics.h"
#include "ofUtils.h"

GuiFiles::GuiFiles() { type = kGui_Type_Files; }

int GuiFiles::getFileList() {
    fileNames.clear();
    // The lister is shared through the globals, so it is reset and re-filtered on every scan
    // instead of relying on its earlier settings.
    ofxDirList& dir = globals->dirList;
    dir.reset();
    dir.allowExt(suffix);
    const int listed = dir.listDir(subPath);
    int widest = 0;
    for (int i = 0; i < listed; ++i) {
        fileNames.push_back(dir.getName(i));
        // Measured on the Latin-1 form, the same text draw() renders, with half a pixel added
        // before the conversion to int.
        const int w = guiToInt(globals->paramFont.stringWidth(ofUtf8ToLatin1(fileNames.back())) + 0.5f);
        if (w > widest) widest = w;
    }
    count = static_cast<int>(fileNames.size());
    return widest;
}

void GuiFiles::setValue(std::string name_) {
    // If the name is missing or is the first entry, selected ends at 0 and value becomes the first
    // name; for example, list {"a","b"} and name "c" gives "a".
    selected = 0;
    for (size_t i = 0; i < fileNames.size(); ++i) {
        if (fileNames[i] == name_) {
            selected = static_cast<int>(i);
            value = name_;
            break;
        }
    }
    // With an empty list, value keeps its old text.
    if (selected == 0 && !fileNames.empty()) value = fileNames[0];
}

void GuiFiles::init(int id_, std::string name_, int x, int y, int width_, int height_,
                    std::string value_, std::string subPath_, std::string suffix_) {
    subPath = subPath_;
    suffix = suffix_;
    const int widest = getFileList();   // the control is as wide as the widest name
    initLabelled(id_, name_, x, y, widest > width_ ? widest : width_, height_);
    // Runs after the list exists, so the initial value can be matched against it.
    setValue(value_);
}

bool GuiFiles::update(int id_, int valueKind, void* data, int) {
    if (id_ != id) return false;
    // Null data is still treated as handled, because the id matched.
    if (data == nullptr) return true;
    if (valueKind == kGui_Value_Bool) {
        if (*static_cast<const unsigned char*>(data) != 0) getFileList();
    } else if (valueKind == kGui_Value_String) {
        setValue(*static_cast<const std::string*>(data));
    }
    return true;
}

bool GuiFiles::mousePressed(int x, int y, int button) {
    pressed = isPointInsideMe(mouseToLocal(x, y));
    if (pressed) {
        // Saved so that a release outside the box can cancel the choice.
        previousValue = value;
        // The press itself picks the entry under the pointer.
        mouseDragged(x, y, button);
    }
    return pressed;
}

bool GuiFiles::mouseDragged(int x, int y, int) {
    if (!pressed || fileNames.empty()) return pressed;
    const float fx = mouseToFraction(mouseToLocal(x, y)).x;
    const int last = static_cast<int>(fileNames.size()) - 1;
    // Scales the horizontal fraction over the last index: with five names, fx 0.6 gives 4 * 0.6 +
    // 0.5 = 2.9, which is then converted to an int and clamped to 0..4.
    selected = guiClampIndex(guiToInt(static_cast<float>(last) * fx + 0.5f), 0, last);
    value = fileNames[static_cast<size_t>(selected)];
    return pressed;
}

bool GuiFiles::mouseReleased(int x, int y, int) {
    if (!pressed) return false;
    pressed = false;
    if (isPointInsideMe(mouseToLocal(x, y)))
        report(kGui_Value_String, &value, 4);
    else
        setValue(previousValue);   // released outside: the choice is cancelled
    return true;
}

// Reports the loaded name so the listener sees the restored choice.
void GuiFiles::buildFromXml() { report(kGui_Value_String, &value, 4); }

void GuiFiles::draw() {
    glPushMatrix();
    glTranslatef(left, top, 0);
    if (!name.empty()) {
        char counts[32];
        // Produces the label "name: count/position", for example "12/3" after the name with twelve
        // names and the third selected.
        std::snprintf(counts, sizeof counts, "%d/%d", count, selected + 1);
        // The returned buffer is shared, so it is appended to and drawn before anything else calls
        // labelText.
        std::string& text = labelText(name);
        text += counts;
        drawParamString(0, 0, text, false);
    }
    drawCover();
    if (!value.empty())
        // File names are UTF-8; the font draws Latin-1.
        drawParamString(controlX + globals->FILESXTEXT, controlY + globals->FILESYTEXT,
                        ofUtf8ToLatin1(value), false);
    drawFrame();
    glPopMatrix();
}

void GuiFiles::saveToXml() {
    // Writes the common fields and re-enters the new OBJECT tag; false means there is no tag to
    // add children to.
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    xml.setValue("VALUE", value);
    xml.setValue("SUBPATH", subPath);
    xml.setValue("SUFFIX", suffix);
    // Leaves the OBJECT tag that pushObjectData entered.
    xml.popTag();
}
