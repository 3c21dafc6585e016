#include "core/walk.hpp"

#include <cmath>
#include <iostream>
#include <sstream>

#include "common/data_file.hpp"

namespace brevant {

namespace {

std::string trimmed(const std::string& text) {
    const char* spaces = " \t\r\n";
    const auto first = text.find_first_not_of(spaces);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(spaces);
    return text.substr(first, last - first + 1);
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isEmpty(const FieldValue& value) {
    return value.type == FieldValue::Type::Null ||
           (value.type == FieldValue::Type::Text && trimmed(value.text).empty());
}

// How a stored value is shown in a message.
std::string shown(const FieldValue& value) {
    switch (value.type) {
        case FieldValue::Type::Integer: return std::to_string(value.integer);
        case FieldValue::Type::Real: {
            std::ostringstream out;
            out << value.real;
            return out.str();
        }
        case FieldValue::Type::Text: return "\"" + value.text + "\"";
        case FieldValue::Type::Blob: return "binary data";
        case FieldValue::Type::Null:
        case FieldValue::Type::Missing: break;
    }
    return "nothing";
}

std::string wherePrefix(std::size_t row, Field field) {
    return "Row " + std::to_string(row) + " of " + kUnitTableName + ", field " + fieldName(field) + ": ";
}

// Walks the rows the way the saved game is walked, keeping the position.
class Planner {
public:
    Planner(const std::vector<UnitRow>& rows, WalkPlan& plan) : rows_(rows), plan_(plan) {}

    std::optional<PlanProblem> run() {
        plan_.edits.clear();
        if (rows_.empty()) {
            return PlanProblem{0, std::string("The unit table ") + kUnitTableName +
                                      " has no rows: its first row must hold the offset of the gold in "
                                      "HeroName."};
        }
        if (auto problem = edit(1, Field::HeroName, EditKind::Gold)) return problem;
        for (std::size_t row = 2; row <= rows_.size(); ++row) {
            const FieldValue& heroField = rows_[row - 1][Field::Hero];
            if (heroField.type == FieldValue::Type::Missing) return missing(row, Field::Hero);
            const std::optional<bool> hero = heroValue(heroField);
            if (!hero) {
                return PlanProblem{row, wherePrefix(row, Field::Hero) + shown(heroField) +
                                            " is not a yes/no value (use yes, no, true, false, 1, 0 or -1, "
                                            "or leave it empty for a hero)."};
            }
            if (!*hero) {
                if (auto problem = edit(row, Field::UnitNum, EditKind::TroopNumber)) return problem;
            }
            if (auto problem = edit(row, Field::UnitStat, EditKind::UnitStatistics)) return problem;
            if (!*hero) {
                if (auto problem = edit(row, Field::HeroStat, EditKind::HeroStatistics)) return problem;
            }
        }
        return std::nullopt;
    }

private:
    static PlanProblem missing(std::size_t row, Field field) {
        return {row, wherePrefix(row, field) + "the table has no field " + fieldName(field) + "."};
    }

    std::optional<PlanProblem> edit(std::size_t row, Field field, EditKind kind) {
        const FieldValue& value = rows_[row - 1][field];
        if (value.type == FieldValue::Type::Missing) return missing(row, field);
        if (isEmpty(value)) {
            return PlanProblem{row, wherePrefix(row, field) + "the field is empty; it must hold a whole number "
                                                              "from 0 to " + std::to_string(kLastPosition) + "."};
        }
        const std::optional<int> offset = offsetValue(value);
        if (!offset) {
            return PlanProblem{row, wherePrefix(row, field) + shown(value) + " is not a whole number from 0 to " +
                                        std::to_string(kLastPosition) + "."};
        }
        // Advancing never goes back: an offset already passed is written at
        // the current position instead.
        const int at = *offset > position_ ? *offset : position_;
        const PlannedEdit planned{kind, row, field, *offset, at};
        if (planned.end() > kLastPosition) {
            return PlanProblem{row, wherePrefix(row, field) + "the edit at position " + std::to_string(at) +
                                        " would end at position " + std::to_string(planned.end()) +
                                        ", past the last position " + std::to_string(kLastPosition) +
                                        " the walk can count to."};
        }
        plan_.edits.push_back(planned);
        position_ = planned.end();
        return std::nullopt;
    }

    const std::vector<UnitRow>& rows_;
    WalkPlan& plan_;
    int position_ = 0;
};

// Where a walk that failed stopped: the edits before edit `done` (0-based)
// were written whole, that one may be partly written, later ones were not.
std::string editsWritten(const WalkPlan& plan, std::size_t done) {
    const std::string total = std::to_string(plan.edits.size());
    if (done >= plan.edits.size()) {
        return "when it was closed, after all " + total + " edits were written; they may not all be stored.";
    }
    const PlannedEdit& failed = plan.edits[done];
    const std::string where = "edit " + std::to_string(done + 1) + " of " + total + " (row " +
                              std::to_string(failed.row) + ", field " + fieldName(failed.field) + ", at position " +
                              std::to_string(failed.position) + ")";
    const std::string before = done == 0 ? "no edit was written" : done == 1 ? "edit 1 was written"
                                                                              : "edits 1 to " + std::to_string(done) +
                                                                                    " were written";
    const std::string after = done + 1 == plan.edits.size() ? "" : "; the later edits were not made";
    return "at " + where + ": " + before + ", edit " + std::to_string(done + 1) + " may be partly written" + after + ".";
}

}  // namespace

std::optional<bool> heroValue(const FieldValue& value) {
    if (isEmpty(value)) return true;
    switch (value.type) {
        case FieldValue::Type::Integer:
            if (value.integer == 1 || value.integer == -1) return true;
            if (value.integer == 0) return false;
            return std::nullopt;
        case FieldValue::Type::Real:
            if (value.real == 1.0 || value.real == -1.0) return true;
            if (value.real == 0.0) return false;
            return std::nullopt;
        case FieldValue::Type::Text: {
            const std::string text = lowered(trimmed(value.text));
            if (text == "yes" || text == "true" || text == "-1" || text == "1") return true;
            if (text == "no" || text == "false" || text == "0") return false;
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

std::optional<int> offsetValue(const FieldValue& value) {
    switch (value.type) {
        case FieldValue::Type::Integer:
            if (value.integer < 0 || value.integer > kLastPosition) return std::nullopt;
            return static_cast<int>(value.integer);
        case FieldValue::Type::Real:
            if (!std::isfinite(value.real) || value.real != std::floor(value.real) || value.real < 0.0 ||
                value.real > kLastPosition) {
                return std::nullopt;
            }
            return static_cast<int>(value.real);
        case FieldValue::Type::Text: {
            const std::string text = trimmed(value.text);
            if (text.empty() || text.size() > 9) return std::nullopt;
            int number = 0;
            for (char c : text) {
                if (c < '0' || c > '9') return std::nullopt;
                number = number * 10 + (c - '0');
            }
            if (number > kLastPosition) return std::nullopt;
            return number;
        }
        default: return std::nullopt;
    }
}

std::optional<PlanProblem> planWalk(const std::vector<UnitRow>& rows, WalkPlan& plan) {
    return Planner(rows, plan).run();
}

Outcome applyWalk(std::iostream& savedGame, const WalkPlan& plan, const std::string& name) {
    const auto writeFailed = [&](std::size_t done) {
        return Outcome::failure(Outcome::Kind::WriteFailed,
                                "Reading or writing the saved game " + name + " failed " + editsWritten(plan, done));
    };

    savedGame.seekg(0, std::ios::end);
    const std::streamoff size = savedGame.tellg();
    savedGame.seekg(0, std::ios::beg);
    if (!savedGame || size < 0) {
        return Outcome::failure(Outcome::Kind::WriteFailed,
                                "The size of the saved game " + name + " cannot be read. The saved game was not changed.");
    }
    if (size < plan.endPosition()) {
        const PlannedEdit& last = plan.edits.back();
        return Outcome::failure(Outcome::Kind::SaveTooShort,
                                "The saved game " + name + " holds " + std::to_string(size) +
                                    " bytes, but the edit of row " + std::to_string(last.row) + ", field " +
                                    fieldName(last.field) + " needs at least " +
                                    std::to_string(plan.endPosition()) + " bytes. The saved game was not changed.");
    }

    std::streamoff position = 0;
    std::size_t done = 0;
    for (const PlannedEdit& edit : plan.edits) {
        // Advance to the offset by reading and discarding bytes; when the
        // position is already there or beyond, nothing is read and the bytes
        // go at the current position.
        if (edit.offset > position) {
            savedGame.ignore(edit.offset - position);
            if (savedGame.gcount() != edit.offset - position) return writeFailed(done);
            position = edit.offset;
        }
        // A stream changes from reading to writing only at a seek.
        savedGame.seekp(position, std::ios::beg);
        const EditBytes bytes = bytesOf(edit.kind);
        const std::string block(bytes.count, static_cast<char>(bytes.value));
        savedGame.write(block.data(), static_cast<std::streamsize>(block.size()));
        if (!savedGame) return writeFailed(done);
        position += static_cast<std::streamoff>(bytes.count);
        savedGame.seekg(position, std::ios::beg);
        ++done;
    }
    savedGame.flush();
    if (!savedGame) return writeFailed(done);
    return Outcome::done();
}

Outcome maximiseSaveGame(UnitTable& table, const std::string& savePath) {
    std::vector<UnitRow> rows;
    if (Outcome read = readUnitRows(table, rows); !read.ok()) return read;

    WalkPlan plan;
    if (const auto problem = planWalk(rows, plan)) {
        return Outcome::failure(Outcome::Kind::FieldError, problem->message + " The saved game was not changed.");
    }

    // An existing regular file, opened for both without creating or
    // truncating it; each write reaches the system as it is made.
    datafile::Opened opened = datafile::openDataFile(savePath, datafile::Access::ReadWrite);
    if (!opened) {
        return Outcome::failure(Outcome::Kind::SaveOpenFailed, "The saved game " + savePath +
                                                                   " cannot be opened for reading and writing (" +
                                                                   opened.problem + ").");
    }
    datafile::FileStream file(std::move(opened.file));
    Outcome outcome = applyWalk(file, plan, savePath);
    if (!file.close() && outcome.ok()) {
        return Outcome::failure(Outcome::Kind::WriteFailed,
                                "Closing the saved game " + savePath + " failed " + editsWritten(plan, plan.edits.size()));
    }
    return outcome;
}

}  // namespace brevant
