#pragma once
// The single-instance guard: a lock file named "VELMORAINSTANCE" in the
// user's runtime folder. While one copy of the editor holds it, a second
// copy is told that another editor is running. The lock remembers the
// process that took it, so the lock of a copy that was killed or crashed is
// recognised as stale and taken over instead of blocking every later start.

#include <QLockFile>
#include <QString>

#include <memory>

namespace velmora {

inline constexpr const char* kInstanceObjectName = "VELMORAINSTANCE";

class InstanceGuard {
public:
    enum class State {
        Held,            // this copy holds the guard
        AlreadyRunning,  // another running copy holds it
        Unavailable,     // the guard could not be made (no runtime folder, no rights): run unguarded
    };

    // Takes the guard at `lockPath`; the default is defaultLockPath().
    explicit InstanceGuard(const QString& lockPath = defaultLockPath());
    // Releases the guard when it was held.
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    [[nodiscard]] State state() const { return state_; }

    // "<runtime folder>/VELMORAINSTANCE.lock"; empty when the platform has
    // no runtime folder.
    [[nodiscard]] static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
    State state_ = State::Unavailable;
};

}  // namespace velmora
