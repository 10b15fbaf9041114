// Strings, the data folder, random numbers and clocks.
#include "ofUtils.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// Console lines reach a pipe or a log file as they are written, not at exit:
// standard output is line-buffered even when it is not a terminal. Set before
// main, so before anything is printed.
const bool kLineBufferedStdout = [] {
    if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    return true;
}();
}  // namespace

std::string ofToString(double value, int decimals) {
    std::ostringstream out;
    // Fixed notation, with negative decimals treated as 0. Example: (3.14159, 2) gives "3.14".
    out << std::fixed << std::setprecision(decimals < 0 ? 0 : decimals) << value;
    return out.str();
}

std::string ofToString(int value) { return std::to_string(value); }

std::string ofUtf8ToLatin1(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        uint32_t code = 0, least = 0;
        // Lead bytes C0, C1 and F5..FF are rejected outright. Example: "é" is C3 A9, which gives
        // (0x03 << 6) | 0x29 = 0xE9, one Latin-1 byte. "€" is E2 82 AC, which gives 0x20AC, so it
        // becomes '?'.
        if (lead >= 0xC2 && lead <= 0xDF) { length = 2; code = lead & 0x1Fu; least = 0x80; }
        else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; code = lead & 0x0Fu; least = 0x800; }
        else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; code = lead & 0x07u; least = 0x10000; }
        // A sequence cut off at the end of the text keeps its lead byte. Its trailing bytes are
        // then met one by one, and none of them starts a sequence, so each is kept as is.
        bool valid = length > 0 && i + size_t(length) <= n;
        for (int k = 1; valid && k < length; k++) {
            const unsigned char c = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((c & 0xC0u) != 0x80u) valid = false;
            else code = (code << 6) | (c & 0x3Fu);
        }
        // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), code points past 0x10FFFF
        // and UTF-16 surrogates.
        if (valid && (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
        if (!valid) {
            out += char(lead);   // ASCII, or a byte that is no UTF-8
            i++;
            continue;
        }
        out += code <= 0xFF ? char(code) : '?';
        i += size_t(length);
    }
    return out;
}

std::string ofGetEnv(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // An empty value counts as unset.
    return (v && *v) ? std::string(v) : fallback;
}

// ---------------------------------------------------------------- data folder

namespace {

std::string withSlash(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

// A relative folder is made absolute against the working directory at the time of the call. If
// that directory cannot be read, the folder stays relative. lexically_normal resolves ".." by text
// alone, without following links.
std::string normalisedFolder(const std::string& folder) {
    fs::path p(folder);
    if (p.is_relative()) {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        if (!ec) p = cwd / p;
    }
    return withSlash(p.lexically_normal().string());
}

std::string defaultRoot() {
    std::string env = ofGetEnv("LUNARDE_DATA", "");
    if (!env.empty()) return normalisedFolder(env);
    std::error_code ec;
    // Example: an executable at /a/b/c/d/prog gives /a/b/c/d/../../../data, normalised to
    // /a/data/. If the link cannot be read, the fallback is "data" in the working directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return normalisedFolder("data");
    return normalisedFolder((exe.parent_path() / "../../../data").string());
}

std::string& rootStorage() {
    static std::string root = defaultRoot();
    return root;
}

}  // namespace

void ofSetDataPathRoot(const std::string& root) { rootStorage() = normalisedFolder(root); }

const std::string& ofGetDataPathRoot() { return rootStorage(); }

std::string ofToDataPath(const std::string& path, bool /*absolute*/) {
    const std::string& root = rootStorage();
    // Absolute paths pass unchanged. Only one leading "../../../data/" is stripped, e.g.
    // "../../../data/fonts/a.ttf" becomes root + "fonts/a.ttf".
    if (!path.empty() && path[0] == '/') return path;
    // The data folder written the way the programs' own paths name it.
    static const std::string relativeRoot = "../../../data/";
    std::string rest = path;
    if (rest.compare(0, relativeRoot.size(), relativeRoot) == 0) rest = rest.substr(relativeRoot.size());
    // The root without its slash names the folder itself.
    if (rest.empty()) return root;
    return root + rest;
}

// ------------------------------------------------------------------- random

namespace {

std::mt19937& engine() {
    // A fixed seed, so the sequence repeats from run to run until ofSeedRandom is called.
    static std::mt19937 e(12345u);
    return e;
}

std::function<float(float, float)>& randomSource() {
    static std::function<float(float, float)> s;
    return s;
}

}  // namespace

float ofRandom(float min, float max) {
    // An installed source gets min and max as passed, with no swapping or clamping.
    if (randomSource()) return randomSource()(min, max);
    // Equal bounds return that value. Reversed bounds are swapped, so ofRandom(5, 1) draws from
    // [1, 5).
    if (!(min < max)) {
        if (min == max) return min;
        std::swap(min, max);
    }
    // u lies in [0, 1), built from 32 random bits.
    double u = std::generate_canonical<double, 32>(engine());
    float r = float(min + (double(max) - double(min)) * u);
    // Rounding to float may reach the upper bound; the range is half open.
    if (r >= max) r = std::nextafter(max, min);
    if (r < min) r = min;
    return r;
}

float ofRandom(float max) { return ofRandom(0.0f, max); }

void ofSeedRandom(int seed) { engine().seed(unsigned(seed)); }

void ofSeedRandom() {
    auto t = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // Mixes both halves of the clock count with the process id, so two processes started in the
    // same tick still differ.
    std::seed_seq seq{unsigned(t), unsigned(t >> 32), unsigned(getpid())};
    engine().seed(seq);
}

void ofSetRandomSource(std::function<float(float, float)> source) { randomSource() = std::move(source); }

// -------------------------------------------------------------------- clock

namespace {

// Set during static initialisation, before main, so the elapsed time counts from program start.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

std::function<uint32_t()>& clockSource() {
    static std::function<uint32_t()> s;
    return s;
}

std::tm localNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's own struct. Each ofGet* call reads the clock afresh, so hours
    // and minutes read at a minute boundary can disagree.
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

uint32_t ofGetElapsedTimeMillis() {
    if (clockSource()) return clockSource()();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart);
    // Truncated to 32 bits, so the count wraps after about 49.7 days.
    return uint32_t(uint64_t(ms.count()));
}

void ofSetClockSource(std::function<uint32_t()> source) { clockSource() = std::move(source); }

int ofGetSeconds() { return localNow().tm_sec; }
int ofGetMinutes() { return localNow().tm_min; }
int ofGetHours() { return localNow().tm_hour; }
int ofGetDay() { return localNow().tm_mday; }
// tm_mon counts from 0, so January is 1 here.
int ofGetMonth() { return localNow().tm_mon + 1; }
int ofGetYear() { return localNow().tm_year + 1900; }

void ofReleaseFreeMemory() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The argument 0 asks that no spare space be kept at the top of the heap.
    malloc_trim(0);
#endif
}
