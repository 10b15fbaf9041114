// The playback clock shared by the movie players, their decoder threads and
// the sound tracks: the steady clock, or the one a test injects.
#include "ofMediaInternal.h"
#include "ofVideoPlayer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace ofMedia {

namespace {
// Never destroyed: decoder threads may still read the clock during exit.
struct ClockSlot {
    std::mutex mutex;
    std::shared_ptr<std::function<double()>> injected;
};
ClockSlot& clockSlot() {
    static auto* slot = new ClockSlot();
    return *slot;
}
}  // namespace

double clockNow() {
    std::shared_ptr<std::function<double()>> clock;
    {
        std::lock_guard<std::mutex> lock(clockSlot().mutex);
        clock = clockSlot().injected;
    }
    if (clock) return (*clock)();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool clockInjected() {
    std::lock_guard<std::mutex> lock(clockSlot().mutex);
    return bool(clockSlot().injected);
}

}  // namespace ofMedia

void ofVideoSetClock(std::function<double()> clock) {
    auto slot = clock ? std::make_shared<std::function<double()>>(std::move(clock)) : nullptr;
    std::lock_guard<std::mutex> lock(ofMedia::clockSlot().mutex);
    ofMedia::clockSlot().injected = std::move(slot);
}
