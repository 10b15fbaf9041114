// Stand-ins for the widget set's panel readers while its sources are absent:
// those element types build nothing.
#include "GuiPanel.h"

GuiObject* GuiPanel::readXYPad(const GuiWidgetTags&) { return nullptr; }
GuiObject* GuiPanel::readPoints(const GuiWidgetTags&) { return nullptr; }
GuiObject* GuiPanel::readButton(const GuiWidgetTags&) { return nullptr; }
GuiObject* GuiPanel::readFiles(const GuiWidgetTags&) { return nullptr; }
GuiObject* GuiPanel::readColor(const GuiWidgetTags&) { return nullptr; }
GuiObject* GuiPanel::readMatrix(const GuiWidgetTags&) { return nullptr; }
GuiObject* GuiPanel::readScope(const GuiWidgetTags&) { return nullptr; }
GuiObject* GuiPanel::readKnob(const GuiWidgetTags&) { return nullptr; }
GuiObject* GuiPanel::readSwitch(const GuiWidgetTags&) { return nullptr; }
