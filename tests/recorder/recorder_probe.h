// Reading recorded movies back with ffprobe and ffmpeg, and test frames.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recprobe {

// A fresh folder under the temp folder, with "_videos/_Recordings/" in it
// unless `withRecordings` is false.
std::string makeDataFolder(bool withRecordings = true);
void removeFolder(const std::string& path);
std::vector<std::string> listFiles(const std::string& folder);

// Runs a shell command, returns its standard output; `status` gets the exit code.
std::string run(const std::string& command, int* status = nullptr);
std::string quote(const std::string& s);

struct StreamInfo {
    bool ok = false;
    std::string codec, tag, timeBase;
    int width = 0, height = 0;
};
StreamInfo probeStream(const std::string& file);
std::vector<int> packetDurations(const std::string& file);   // in 1/600 s

// Type of the last top-level box of a movie file: "moov" once the movie was
// finished and indexed, "mfra" for a finished fragmented one, "mdat" when it
// was cut off after a frame.
std::string lastBoxType(const std::string& file);

// The top-level boxes of a movie file as its reader meets them.
struct Layout {
    std::vector<std::string> types;
    bool whole = false;          // the boxes end exactly where the file does
    bool fragments = false;      // movie fragments are read (a 'moof' at top level)
    bool fragmentDefaults = false;   // the movie box announces fragments ('mvex')
    double headerSeconds = -1;   // the movie header's duration; -1 without one
    long sampleCount = -1;       // entries of the sample-size table; -1 without one
};
Layout readLayout(const std::string& file);
// A plain movie with a whole index: no fragments, a header duration above 0,
// sample tables that hold `frames` frames, boxes that fill the file exactly.
::testing::AssertionResult isIndexedMovie(const std::string& file, long frames);
// What ffmpeg says while decoding the whole file (empty: no error), with its status.
std::string decodeErrors(const std::string& file);
// The stream's duration in seconds as ffprobe reads it from the file.
double probeSeconds(const std::string& file);

// All frames decoded to RGB, rows top-down.
std::vector<std::vector<unsigned char>> decodeFrames(const std::string& file, int w, int h);

// Top half red, bottom half blue.
std::vector<unsigned char> redOverBlue(int w, int h);
// Mean colour of a rectangle of an RGB frame.
void meanColour(const std::vector<unsigned char>& rgb, int w, int x0, int y0, int x1, int y1,
                double out[3]);

}  // namespace recprobe
