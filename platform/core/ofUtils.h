// Strings, data paths, random numbers, clock and local time.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

std::string ofToString(double value, int decimals);
std::string ofToString(int value);

// A UTF-8 name (as file systems give them) in the interface fonts' Latin-1
// character set: each character with a Latin-1 code becomes that byte, any
// other character '?'. Bytes that are no valid UTF-8 are kept as they are,
// since such a name is most likely Latin-1 already.
std::string ofUtf8ToLatin1(const std::string& text);

// Resolves a relative path against the data folder: LUNARDE_DATA when set,
// else "../../../data/" from the executable's folder. A path that already
// lies in the data folder, or is absolute, is returned unchanged.
std::string ofToDataPath(const std::string& path, bool absolute = false);
void ofSetDataPathRoot(const std::string& root);   // tests and start-up
const std::string& ofGetDataPathRoot();

// Uniform float in [min, max).
float ofRandom(float min, float max);
float ofRandom(float max);
void ofSeedRandom(int seed);
void ofSeedRandom();   // from the clock
// Tests replace the generator; nullptr restores the built-in one.
void ofSetRandomSource(std::function<float(float, float)> source);

// Milliseconds since start (what glutGet(GLUT_ELAPSED_TIME) gives), as an
// unsigned 32-bit clock. Tests inject their own.
uint32_t ofGetElapsedTimeMillis();
void ofSetClockSource(std::function<uint32_t()> source);

int ofGetSeconds();
int ofGetMinutes();
int ofGetHours();
int ofGetDay();
int ofGetMonth();
int ofGetYear();

// Environment setting with a default.
std::string ofGetEnv(const char* name, const std::string& fallback);

// Hands the pages of freed heap blocks back to the system: glibc keeps them
// for the process otherwise. Safe from any thread; it holds each heap's lock
// for as long as it takes. Does nothing under a sanitizer, whose allocator
// is not glibc's.
void ofReleaseFreeMemory();
