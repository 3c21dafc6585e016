#include "stop_request.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <time.h>
#endif

namespace tarnique {

#ifdef _WIN32

namespace {

// The console's handler runs on a thread of its own and takes no argument:
// the event it sets is the one thing shared with the waiting command.
HANDLE stopEvent = nullptr;

BOOL WINAPI onConsoleEvent(DWORD kind) {
    if (stopEvent == nullptr) return FALSE;
    ::SetEvent(stopEvent);
    // The console closing or the user logging off ends the program when the
    // handler returns: give the command the time to finish its report.
    if (kind == CTRL_CLOSE_EVENT || kind == CTRL_LOGOFF_EVENT || kind == CTRL_SHUTDOWN_EVENT) ::Sleep(4000);
    return TRUE;
}

}  // namespace

StopRequest::StopRequest() {
    stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A program started with Ctrl+C turned off (as a new process group is)
    // takes it again.
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

StopRequest::~StopRequest() {
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    if (stopEvent != nullptr) ::CloseHandle(stopEvent);
    stopEvent = nullptr;
}

bool StopRequest::waitFor(std::chrono::milliseconds period) {
    if (stopped_ || stopEvent == nullptr) return stopped_;
    stopped_ = ::WaitForSingleObject(stopEvent, static_cast<DWORD>(period.count())) == WAIT_OBJECT_0;
    return stopped_;
}

#else

namespace {

sigset_t stopSignals() {
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, SIGINT);
    ::sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

// Blocked, the signals wait until sigtimedwait takes them.
StopRequest::StopRequest() {
    const sigset_t set = stopSignals();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

// The signals stay blocked until the program ends: a second Ctrl+C must not
// cut short the report of the first.
StopRequest::~StopRequest() = default;

bool StopRequest::waitFor(std::chrono::milliseconds period) {
    if (stopped_) return true;
    const sigset_t set = stopSignals();
    const auto ms = period.count();
    const timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    // Another signal cutting the wait short only makes the next pass early.
    stopped_ = ::sigtimedwait(&set, nullptr, &wait) > 0;
    return stopped_;
}

#endif

}  // namespace tarnique
