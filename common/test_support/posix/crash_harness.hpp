#pragma once
// Stops an operation at a chosen moment of its file changes, as a kill or a
// power loss would, to check that every file ends up as it was before the
// operation or as it is after it, never a mix.
//
// The operation runs in a child process. The file layer tells of every
// write, sync, resize and removal of a change just before it happens
// (datafile::fileEvent); the harness, linked into the test program, counts
// them and ends the child at the n-th. In PowerLoss mode it first takes
// back what the disk had not been told to keep: each block written since
// its file's last sync gets its earlier bytes again, a journal made but not
// synced is cut off, and a journal removed before its folder was synced is
// there again.

#include <functional>

namespace crashharness {

enum class Mode { Kill, PowerLoss };

// How many file events `operation` makes when it runs to its end (in a
// child process; the files are changed as it changes them).
[[nodiscard]] int countEvents(const std::function<void()>& operation);

// Runs `operation` in a child process that stops just before its n-th file
// event (from 1). True when it stopped there; false when it ended first.
bool stopAt(int n, Mode mode, const std::function<void()>& operation);

}  // namespace crashharness
