// Helpers of the toolkit core tests over the shared toolkit set-up
// (tests/support/toolkit_support.h): fixtures, builds from text, and the
// panels and widgets the root holds.
#pragma once
#include <string>

#include "GuiPanel.h"
#include "GuiSlider.h"
#include "toolkit_support.h"

// Absolute path of a fixture file.
std::string fixture(const std::string& name);
// Builds from the text (records and hook untouched); asserts nothing.
bool buildText(const std::string& xml, const std::string& name = "case.xml");
// The panel at index i, the widget j of it.
GuiPanel* panelAt(size_t i);
GuiObject* widgetAt(size_t panel, size_t widget);
