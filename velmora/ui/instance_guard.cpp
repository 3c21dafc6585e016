#include "ui/instance_guard.hpp"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

namespace {
constexpr qint64 kEmptyLockSeconds = 5;
}  // namespace

InstanceGuard::InstanceGuard(const QString& lockPath) {
    if (lockPath.isEmpty()) return;
    lock_ = std::make_unique<QLockFile>(lockPath);
    // Stale only when the process that wrote the lock is gone (or its number
    // now belongs to another program): a copy that runs for days keeps it.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        state_ = State::Held;
        return;
    }
    // A copy ended in the instant between making the lock file and writing
    // its process number into it leaves an empty file that names no one;
    // once it is older than any copy takes to write it, it holds no one out.
    const QFileInfo file(lockPath);
    if (lock_->error() == QLockFile::LockFailedError && file.exists() && file.size() == 0 &&
        file.lastModified().msecsTo(QDateTime::currentDateTime()) > kEmptyLockSeconds * 1000 &&
        lock_->removeStaleLockFile() && lock_->tryLock(0)) {
        state_ = State::Held;
        return;
    }
    state_ = lock_->error() == QLockFile::LockFailedError ? State::AlreadyRunning : State::Unavailable;
    lock_.reset();
}

InstanceGuard::~InstanceGuard() = default;  // QLockFile unlocks and removes its file

QString InstanceGuard::defaultLockPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QLatin1String(kInstanceObjectName) + QLatin1String(".lock"));
}

}  // namespace velmora
