#include "app_support.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "GuiGlobals.h"

#ifndef LUNARDE_APP_FIXTURES
#error "LUNARDE_APP_FIXTURES names the folder built by make_fixtures.sh"
#endif

namespace apptest {

namespace {

const std::string kFixtures = LUNARDE_APP_FIXTURES;

void run(const std::string& command) {
    int rc = std::system(command.c_str());
    ASSERT_EQ(rc, 0) << command;
}

std::string shq(const std::string& s) { return "'" + s + "'"; }

// A UDP port nobody holds right now, chosen by the kernel, so that tests
// running side by side never share one; 0 if none could be had.
int freeUdpPort() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

}  // namespace

DataDir::DataDir() {
    char templ[] = "/tmp/lunarde-app-XXXXXX";
    char* made = mkdtemp(templ);
    if (!made) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    root_ = std::string(made) + "/";
    mkdir(path("interface").c_str(), 0755);
    run("for f in " + shq(kFixtures) + "/interface/*; do ln -s \"$f\" " + shq(path("interface/")) + "; done");
    run("ln -s " + shq(kFixtures + "/_3D") + " " + shq(path("_3D")));
}

DataDir::~DataDir() {
    if (!root_.empty() && root_.rfind("/tmp/lunarde-app-", 0) == 0)
        std::system(("rm -rf " + shq(root_)).c_str());
}

void DataDir::emptyVideos() { mkdir(path("_videos").c_str(), 0755); }

void DataDir::folder(const std::string& name, const std::vector<std::string>& clips) {
    emptyVideos();
    std::string dir = path("_videos/" + name);
    mkdir(dir.c_str(), 0755);
    for (const std::string& clip : clips)
        run("ln -s " + shq(kFixtures + "/clips/" + clip + ".mov") + " " + shq(dir + "/" + clip + ".mov"));
}

void DataDir::file(const std::string& rel, const std::string& text) {
    std::ofstream(path(rel)) << text;
}

void DataDir::image(const std::string& name, const std::string& lavfi, const std::string& pixFmt) {
    mkdir(path("_images").c_str(), 0755);
    run("ffmpeg -v error -y -f lavfi -i " + shq(lavfi) + " -frames:v 1 " +
        (pixFmt.empty() ? "" : "-pix_fmt " + pixFmt + " ") + shq(path("_images/" + name)));
}

Rgb clipColour(const std::string& clip) {
    static std::map<std::string, Rgb> cache;
    auto it = cache.find(clip);
    if (it != cache.end()) return it->second;
    ofVideoPlayer player;
    Rgb c{-1, -1, -1};
    if (player.loadMovie(kFixtures + "/clips/" + clip + ".mov")) c = playerColour(player);
    cache[clip] = c;
    return c;
}

// Movies open on their players' threads: the frames a test steps through show
// them once they are open, as the mixer's did when a load blocked until then.
void waitForOpenMovies() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ofMoviesOpening() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Rgb playerColour(ofVideoPlayer& player) {
    waitForOpenMovies();
    unsigned char* p = player.getPixels();
    if (!p) return {-1, -1, -1};
    return {p[0], p[1], p[2]};
}

int indexOf(const ofxDirList& list, const std::string& clip) {
    for (int i = 0; i < list.size(); i++)
        if (list.getName(i) == clip + ".mov") return i;
    return -1;
}

Mixer::Mixer(const DataDir& data, int port) : Mixer(data.root(), port) {}

Mixer::Mixer(const std::string& dataRoot, int port) {
    static std::atomic<int> counter{0};
    port_ = port > 0 ? port : freeUdpPort();
    if (port_ <= 0) port_ = 20000 + int((getpid() * 7 + counter++ * 131) % 30000);
    setenv("LUNARDE_OSC_PORT", std::to_string(port_).c_str(), 1);
    setenv("LUNARDE_SERIAL", "/nonexistent/lunarde-serial", 1);
    setenv("LUNARDE_DATA", dataRoot.c_str(), 1);
    ofSetDataPathRoot(dataRoot);
    static ofAppGlutWindow window;
    static bool windowOpen = false;
    if (!windowOpen) {
        ofSetupOpenGL(&window, 2048, 768, OF_WINDOW);
        windowOpen = true;
    }
    app_ = new testApp();
    // The toolkit keeps its first listener for the process; each mixer of a
    // test takes its place.
    GuiGlobals::Instance()->listener = app_;
    ofAppStart(app_);
    waitForOpenMovies();
}

Mixer::~Mixer() {
    ofAppStop();   // deletes the app
    ofSetRandomSource(nullptr);
    ofSetClockSource(nullptr);
    ofVideoSetClock(nullptr);
}

void Mixer::frames(int n) {
    for (int i = 0; i < n; i++) {
        waitForOpenMovies();
        ofAppStep(1);
    }
}

std::vector<unsigned char> Mixer::rect(int x, int y, int w, int h) {
    std::vector<unsigned char> px(size_t(w) * h * 3);
    ofReadFramePixels(x, y, w, h, px.data());
    return px;
}

Rgb Mixer::pixel(int x, int y) {
    auto px = rect(x, y, 1, 1);
    return {px[0], px[1], px[2]};
}

}  // namespace apptest
