/*
 * Test helpers that build throwaway data folders, run ffprobe and ffmpeg through the shell and
 * parse what they print, and read a movie's box structure straight from its bytes. Every tool call
 * goes through run with the file name passed through quote. readLayout walks the top-level boxes
 * and descends into the first movie box, and isIndexedMovie judges a file by that Layout.
 * redOverBlue makes known test frames, and meanColour measures regions of decoded ones.
 */
#include "recorder_probe.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace recprobe {

// mkdtemp overwrites the trailing XXXXXX in place, so the template needs a writable,
// null-terminated copy. Failure yields "", and success ends in "/" so callers can append names
// directly.
std::string makeDataFolder(bool withRecordings) {
    std::string templ = (fs::temp_directory_path() / "lunarde-rec-XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "";
    std::string dir = buf.data();
    if (withRecordings) fs::create_directories(dir + "/_videos/_Recordings");
    return dir + "/";
}

// The error_code overload swallows failures, so removing a folder that is already gone does
// nothing.
void removeFolder(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// With the error_code form, a missing folder gives an empty list instead of throwing; the names
// come in directory order, not sorted.
std::vector<std::string> listFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    return names;
}

// Single-quotes for the shell; each embedded quote closes, escapes and reopens, so it's becomes
// 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Reads standard output to EOF in 64 KiB chunks; standard error is not captured unless the command
// redirects it. status is -1 when popen fails or the command died by a signal.
std::string run(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

StreamInfo probeStream(const std::string& file) {
    StreamInfo info;
    int status = 0;
    // nw=1 drops the section wrappers, leaving one key=value line per field.
    std::string out = run(std::string(FFPROBE_EXE) +
                              " -v error -select_streams v:0 -show_entries "
                              "stream=codec_name,codec_tag_string,time_base,width,height "
                              "-of default=nw=1 " + quote(file),
                          &status);
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string k = line.substr(0, eq), v = line.substr(eq + 1);
        if (k == "codec_name") info.codec = v;
        else if (k == "codec_tag_string") info.tag = v;
        else if (k == "time_base") info.timeBase = v;
        else if (k == "width") info.width = std::atoi(v.c_str());
        else if (k == "height") info.height = std::atoi(v.c_str());
    }
    // A zero exit alone is not enough: ok also needs a codec name, since a file with no video
    // stream can print nothing and still exit 0.
    info.ok = status == 0 && !info.codec.empty();
    return info;
}

std::vector<int> packetDurations(const std::string& file) {
    // Durations as the player sees them: from one sample's time to the next,
    // the last one up to the end of the track (the demuxer does not report
    // the fragments' sample durations on packets).
    std::vector<long> pts;
    std::string out = run(std::string(FFPROBE_EXE) +
                          " -v quiet -select_streams v:0 -show_entries packet=pts "
                          "-of csv=p=0 " + quote(file));
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) pts.push_back(std::atol(line.c_str()));
    std::string end = run(std::string(FFPROBE_EXE) +
                          " -v quiet -select_streams v:0 -show_entries stream=duration_ts "
                          "-of csv=p=0 " + quote(file));
    std::vector<int> d;
    // Each duration is the gap to the next packet's pts; pts 0, 10, 20 with duration_ts 30 gives
    // 10, 10, 10, in the stream's time base.
    for (size_t i = 0; i + 1 < pts.size(); ++i) d.push_back(int(pts[i + 1] - pts[i]));
    // An empty or unreadable duration_ts reads as 0, which makes the last entry negative.
    if (!pts.empty()) d.push_back(int(std::atol(end.c_str()) - pts.back()));
    return d;
}

std::string lastBoxType(const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return "";
    std::string type;
    unsigned char head[8];
    long at = 0;
    // Sizes of 0 and 1 stop the walk, so a box reaching to the file end or carrying a 64-bit size
    // ends it. A box cut off after its header still counts as the last one.
    while (std::fseek(f, at, SEEK_SET) == 0 && std::fread(head, 1, 8, f) == 8) {
        unsigned long size = (unsigned long)head[0] << 24 | head[1] << 16 | head[2] << 8 | head[3];
        if (size < 8) break;
        type.assign(reinterpret_cast<char*>(head) + 4, 4);
        at += long(size);
    }
    std::fclose(f);
    return type;
}

namespace {

// Big-endian 32-bit read, the byte order of every box size and field here.
unsigned long be32(const unsigned char* p) {
    return (unsigned long)p[0] << 24 | (unsigned long)p[1] << 16 | (unsigned long)p[2] << 8 | p[3];
}

// Children of a box held in `b` from `at` to `end`, as (type, offset, size).
struct Child {
    std::string type;
    // head is the header length: 8, or 16 with a 64-bit size.
    size_t at, size, head;
};
std::vector<Child> children(const std::string& b, size_t at, size_t end) {
    std::vector<Child> out;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(b.data());
    while (at + 8 <= end) {
        unsigned long long size = be32(u + at);
        size_t head = 8;
        // A size of 1 means the real size follows as 64 bits after the type.
        if (size == 1 && at + 16 <= end) {
            size = (unsigned long long)be32(u + at + 8) << 32 | be32(u + at + 12);
            head = 16;
        }
        // The first child that is smaller than its own header or overruns the parent ends the
        // list, so a cut-off child and everything after it are left out.
        if (size < head || at + size > end) break;
        out.push_back({b.substr(at + 4, 4), at, size_t(size), head});
        at += size_t(size);
    }
    return out;
}

// Returns the first match; the pointer is valid only while `list` lives and is not changed.
const Child* find(const std::vector<Child>& list, const char* type) {
    for (const Child& c : list)
        if (c.type == type) return &c;
    return nullptr;
}

}  // namespace

Layout readLayout(const std::string& file) {
    Layout layout;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return layout;
    std::fseek(f, 0, SEEK_END);
    long fileSize = std::ftell(f);
    unsigned char head[16];
    long at = 0;
    std::string moov;
    // Reading up to 16 bytes, and accepting 8, covers both header sizes and a box in the last 8 to
    // 15 bytes.
    while (at + 8 <= fileSize && std::fseek(f, at, SEEK_SET) == 0 && std::fread(head, 1, 16, f) >= 8) {
        unsigned long long size = be32(head);
        if (size == 1) size = (unsigned long long)be32(head + 8) << 32 | be32(head + 12);
        // A box that overruns the file stops the walk before `at` advances, so `whole` comes out
        // false.
        if (size < 8 || at + (long long)size > fileSize) break;
        std::string type(reinterpret_cast<char*>(head) + 4, 4);
        layout.types.push_back(type);
        if (type == "moof") layout.fragments = true;
        // Only the first movie box is read into memory; a failed read clears it, and the index
        // fields then keep their -1.
        if (type == "moov" && moov.empty()) {
            moov.resize(size_t(size));
            std::fseek(f, at, SEEK_SET);
            if (std::fread(&moov[0], 1, moov.size(), f) != moov.size()) moov.clear();
        }
        at += long(size);
    }
    layout.whole = at == fileSize;
    std::fclose(f);
    if (moov.size() < 8) return layout;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(moov.data());
    auto inMoov = children(moov, 8, moov.size());
    layout.fragmentDefaults = find(inMoov, "mvex") != nullptr;
    if (const Child* mvhd = find(inMoov, "mvhd")) {
        // The version byte follows the 8-byte header. Version 1 has 64-bit creation and
        // modification times, so the timescale sits at 8+4+8+8=28 instead of 8+4+4+4=20, followed
        // by a 64-bit or 32-bit duration.
        bool v1 = u[mvhd->at + 8] == 1;
        size_t scaleAt = mvhd->at + (v1 ? 28 : 20);
        unsigned long long duration = v1 ? (unsigned long long)be32(u + scaleAt + 4) << 32 | be32(u + scaleAt + 8)
                                         : be32(u + scaleAt + 4);
        unsigned long scale = be32(u + scaleAt);
        // A zero timescale leaves headerSeconds at -1 instead of dividing by zero.
        if (scale) layout.headerSeconds = double(duration) / double(scale);
    }
    // moov / trak / mdia / minf / stbl / stsz
    const Child* box = find(inMoov, "trak");
    std::vector<Child> inBox;   // keeps the box found alive for the next step
    // Descends one level per step inside the first track only, stopping at the first missing
    // level.
    for (const char* type : {"mdia", "minf", "stbl", "stsz"}) {
        if (!box) break;
        std::vector<Child> inner = children(moov, box->at + box->head, box->at + box->size);
        inBox.swap(inner);
        box = find(inBox, type);
    }
    // The sample count follows header 8, version and flags 4, and the common sample size 4, so it
    // sits at offset 16.
    if (box) layout.sampleCount = long(be32(u + box->at + 16));
    return layout;
}

::testing::AssertionResult isIndexedMovie(const std::string& file, long frames) {
    // The checks run in order, and the first failure reports the top-level box types it saw.
    Layout l = readLayout(file);
    std::string types;
    for (auto& t : l.types) types += t + " ";
    if (!l.whole) return ::testing::AssertionFailure() << file << ": boxes do not fill the file: " << types;
    if (l.fragments || l.fragmentDefaults)
        return ::testing::AssertionFailure() << file << ": still fragmented: " << types;
    if (!(l.headerSeconds > 0))
        return ::testing::AssertionFailure() << file << ": header duration " << l.headerSeconds;
    if (l.sampleCount != frames)
        return ::testing::AssertionFailure() << file << ": " << l.sampleCount << " samples in the index, not "
                                             << frames;
    return ::testing::AssertionSuccess();
}

std::string decodeErrors(const std::string& file) {
    int status = 0;
    // Frames pass as they are: a frame rate made up for the output would
    // drop or repeat frames of a movie whose frames last as long as they took.
    std::string out = run(std::string(FFMPEG_EXE) + " -nostdin -v error -i " + quote(file) +
                              " -vsync passthrough -enc_time_base -1 -f null - 2>&1",
                          &status);
    // The 2>&1 above routes ffmpeg's error log into `out`, so an empty result means a zero exit
    // and no logged errors.
    if (status != 0) out += "status " + std::to_string(status);
    return out;
}

double probeSeconds(const std::string& file) {
    std::string out = run(std::string(FFPROBE_EXE) +
                          " -v quiet -select_streams v:0 -show_entries stream=duration "
                          "-of csv=p=0 " + quote(file));
    // An empty or non-numeric answer such as N/A reads as 0.
    return std::atof(out.c_str());
}

std::vector<std::vector<unsigned char>> decodeFrames(const std::string& file, int w, int h) {
    std::string raw = run(std::string(FFMPEG_EXE) + " -v quiet -i " + quote(file) +
                          " -vsync passthrough -enc_time_base -1 -f rawvideo -pix_fmt rgb24 -");
    std::vector<std::vector<unsigned char>> frames;
    // The frames come back as one rawvideo stream at the stream's own size. w and h must match it,
    // or the split lands in the wrong places.
    size_t size = size_t(w) * h * 3;
    // The size check stops a zero-sized frame from looping forever, and a trailing partial frame
    // is dropped.
    for (size_t at = 0; size && at + size <= raw.size(); at += size)
        frames.emplace_back(raw.begin() + long(at), raw.begin() + long(at + size));
    return frames;
}

std::vector<unsigned char> redOverBlue(int w, int h) {
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            // With an odd height, the middle row is blue; with h=120, rows 0 to 59 are red.
            bool top = y < h / 2;
            p[0] = top ? 255 : 0;
            p[1] = 0;
            p[2] = top ? 0 : 255;
        }
    return rgb;
}

// The rectangle is half-open, [x0,x1) by [y0,y1), and must lie inside the frame. An empty one
// gives 0 for each channel.
void meanColour(const std::vector<unsigned char>& rgb, int w, int x0, int y0, int x1, int y1,
                double out[3]) {
    double sum[3] = {0, 0, 0};
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++n;
        }
    for (int c = 0; c < 3; ++c) out[c] = n ? sum[c] / double(n) : 0.0;
}

}  // namespace recprobe
