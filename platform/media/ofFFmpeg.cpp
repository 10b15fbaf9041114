// FFmpeg set-up shared by the movie player and the camera grabber.
#include "ofMediaInternal.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

namespace ofMedia {

void initFFmpeg() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Bad clips are reported by us in one line; FFmpeg's own chatter would bury it.
        if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_QUIET);
    });
}

}  // namespace ofMedia
