#pragma once

namespace ferrybox {

// Whether a window this process opens is seen by someone who can answer it. Without one (a cron
// job or an ssh session; on Windows a scheduled task or service in a session of its own, a locked
// session, a start without a display driver) a modal box would wait for good.
class InteractiveDesktop {
public:
    static bool present();
};

}  // namespace ferrybox
