#pragma once
// A command that runs until the user stops it: Ctrl+C or SIGTERM on POSIX
// systems (the signals are taken as they come, never by a handler that
// could interrupt a write), Ctrl+C, Ctrl+Break or the console closing on
// Windows. Once an object of this class is made, those end the program no
// more: they make waitFor() give true.

#include <chrono>

namespace tarnique {

class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // Waits `period` at most; true as soon as a stop was asked for (also
    // one asked for before the call).
    [[nodiscard]] bool waitFor(std::chrono::milliseconds period);

private:
    bool stopped_ = false;
};

}  // namespace tarnique
