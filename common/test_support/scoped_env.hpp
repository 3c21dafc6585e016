#pragma once
// An environment variable of the test program set for a while: programs
// the test starts meanwhile inherit it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "temp_dir.hpp"

namespace testsupport {

inline void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // An empty value removes the variable there.
    ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
#endif
}

// Sets `name` to `value` while it lives, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        setEnvironment(name_, value);
    }
    ~ScopedEnv() { setEnvironment(name_, old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// For a test program whose tests start programs that back files up: while
// its tests run, `variable` (QUILLET_BACKUP_DIR, say) names a temporary
// folder of the program's own, removed at its end, so that no backup lands
// in the user's data folder or stays behind. A test that looks at backups
// sets the variable to a folder of its own. Registered at start:
//   const auto* kBackups = ::testing::AddGlobalTestEnvironment(new testsupport::BackupFolder("..."));
class BackupFolder : public ::testing::Environment {
public:
    explicit BackupFolder(std::string variable) : variable_(std::move(variable)) {}
    void SetUp() override {
        folder_ = std::make_unique<TempDir>();
        env_ = std::make_unique<ScopedEnv>(variable_, (*folder_ / "backups").string());
    }
    void TearDown() override {
        env_.reset();
        folder_.reset();
    }

private:
    std::string variable_;
    std::unique_ptr<TempDir> folder_;
    std::unique_ptr<ScopedEnv> env_;
};

}  // namespace testsupport
