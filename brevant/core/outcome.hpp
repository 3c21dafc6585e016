#pragma once
// The result of a unit-table or saved-game operation: what happened and, for
// every kind but Done, a message for the user that says what is wrong.

#include <string>

namespace brevant {

struct Outcome {
    enum class Kind {
        Done,            // the operation finished
        TableError,      // the unit table cannot be opened or read, or is not open
        FieldError,      // a row of the table holds a value the walk cannot use
        SaveOpenFailed,  // the saved game cannot be opened for reading and writing, or an
                         // interrupted change to it cannot be undone
        SaveBusy,        // another program is writing the saved game; nothing written
        SaveTooShort,    // the saved game ends before the last edit; nothing written
        WriteFailed,     // reading or writing the saved game, or backing it up first,
                         // failed; nothing written
        ImportError,     // building a unit table from a CSV file failed
    };
    Kind kind = Kind::Done;
    std::string message;
    // A walk, any kind: an interrupted change to the saved game was undone
    // first: the sentence that says so, else empty.
    std::string undone;

    [[nodiscard]] bool ok() const { return kind == Kind::Done; }
    [[nodiscard]] static Outcome done() { return {}; }
    [[nodiscard]] static Outcome failure(Kind kind, std::string message) { return {kind, std::move(message), {}}; }
};

}  // namespace brevant
