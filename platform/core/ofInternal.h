// Shared state of the platform's own sources; not part of the interface.
#pragma once

namespace ofInternal {

// True once the window and its GL context exist.
bool hasContext();
// Size of the frame being drawn (the window's framebuffer object).
int frameWidth();
int frameHeight();
// True between the start and the end of the app's draw.
bool inDraw();
// Binds the frame's framebuffer object for drawing and reading.
void bindFrame();
// Console line with the platform's level prefix.
void log(const char* level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace ofInternal
