/*
 * Turns the usage lines of a program's help text into a table of commands, options and word forms,
 * and writes that table out as a bash or zsh completion script. readUsage fills the table;
 * addValueWords and addFields only change options and commands already in it, so they have to run
 * after it. The script writers shorten each word to a small code and put the coded tables in front
 * of a fixed shell body. That body takes the codes apart again, so the encoding in code() and the
 * case patterns in the shell texts must change together.
 */
#include "common/shell_completion.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <sstream>

namespace completion {

namespace {

bool isUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }

// A word of a synopsis with its brackets taken off.
struct Token {
    std::string Text;
    bool ClosesGroup = false;  // "--json]": the optional part ends with it
    bool Repeats = false;      // "ARGS..." or followed by "..."
};

// "[FILE...]" becomes the text FILE with ClosesGroup and Repeats set; a "..." standing alone marks
// the word before it instead. A "|" with spaces around it comes out as a token of its own, which
// readUsage later splits at.
std::vector<Token> tokens(std::string_view line) {
    std::vector<Token> out;
    std::istringstream in{std::string(line)};
    std::string raw;
    while (in >> raw) {
        Token t;
        while (!raw.empty() && raw.front() == '[') raw.erase(raw.begin());
        // Brackets come off before the dots are looked for, since in "[ARGS...]" the dots only end
        // the word once the ']' is gone.
        while (!raw.empty() && raw.back() == ']') {
            raw.pop_back();
            t.ClosesGroup = true;
        }
        if (raw.size() >= 3 && raw.compare(raw.size() - 3, 3, "...") == 0) {
            raw.resize(raw.size() - 3);
            if (raw.empty()) {
                if (!out.empty()) out.back().Repeats = true;
                continue;
            }
            t.Repeats = true;
        }
        // Brackets standing alone leave nothing and are dropped. So no token has an empty text,
        // which wordFor and takesValue count on when they look at the first character.
        if (raw.empty()) continue;
        t.Text = raw;
        out.push_back(std::move(t));
    }
    return out;
}

// Only long options count, and a bare "--" is not one.
bool isOption(const std::string& text) { return text.size() > 2 && text[0] == '-' && text[1] == '-'; }

// The value a synopsis word stands for: a word to type, a choice, or a
// value named in capitals.
Word wordFor(const Token& token) {
    // The order of the tests decides. A '|' is looked for first, so "on|off" is a choice and not
    // one word to type; then anything not starting with a capital is typed as it stands; then '='
    // marks fields, as in "Name=Value". The rest is sorted by name: "OUTDIR" is a folder,
    // "IMAGE.png" a file, and "N" keeps the kind a new Word starts with.
    Word w;
    w.Repeats = token.Repeats;
    const std::string& text = token.Text;
    if (text.find('|') != std::string::npos) {
        w.What = Word::Kind::Choice;
        std::string part;
        std::istringstream in(text);
        // A choice lists words to type; a value in capitals among them
        // (VALUE|changed) has nothing to offer.
        while (std::getline(in, part, '|'))
            if (!part.empty() && !isUpper(part[0])) w.Words.push_back(part);
        return w;
    }
    if (!isUpper(text[0])) {
        w.What = Word::Kind::Literal;
        w.Words = {text};
        return w;
    }
    if (text.find('=') != std::string::npos) {
        w.What = Word::Kind::Fields;
        return w;
    }
    // Without a dot, `dot` is npos and `name` is the whole text. An ending counts only if
    // something follows the dot, so "NAME." is not taken for a file on that ground.
    const std::size_t dot = text.find('.');
    const std::string name = text.substr(0, dot);
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "DIR") == 0) {
        w.What = Word::Kind::Folder;
    } else if (name.find("FILE") != std::string::npos || (dot != std::string::npos && dot + 1 < text.size()) ||
               name == "TARGET" || name == "DEFINITION" || name == "IN" || name == "OUT" || name == "OLD" ||
               name == "NEW" || name == "PATH") {
        w.What = Word::Kind::File;
    }
    return w;
}

// In "[--size N] FILE" the option is followed by N inside its own brackets and takes it. In
// "[--json] FILE" the group closes with the option, so FILE is a word of the form. A word in small
// letters is no value either, unless it is a choice such as "fast|slow".
bool takesValue(const std::vector<Token>& words, std::size_t i) {
    if (words[i].ClosesGroup || i + 1 >= words.size()) return false;
    const std::string& next = words[i + 1].Text;
    if (isOption(next) || next == "|") return false;
    return isUpper(next[0]) || next.find('|') != std::string::npos;
}

// The first mention of an option settles whether it takes a value and of what kind. Only two
// choices are merged: "a|b" and then "b|c" give a, b, c. In other cases the later mention is
// dropped.
void addOption(std::vector<Option>& options, Option option) {
    const auto known = std::find_if(options.begin(), options.end(),
                                    [&](const Option& o) { return o.Name == option.Name; });
    if (known == options.end()) {
        options.push_back(std::move(option));
        return;
    }
    // The same option in two synopses: the values of both.
    if (option.TakesValue && known->TakesValue && known->Value.What == Word::Kind::Choice &&
        option.Value.What == Word::Kind::Choice) {
        for (const std::string& word : option.Value.Words)
            if (std::find(known->Value.Words.begin(), known->Value.Words.end(), word) == known->Value.Words.end())
                known->Value.Words.push_back(word);
    }
}

// Commands stay in the order they were first seen, and an empty name stands for a program without
// a command word. The reference points into table.Commands, so use it up before another command is
// added.
Command& commandNamed(Table& table, const std::string& name) {
    const auto found = std::find_if(table.Commands.begin(), table.Commands.end(),
                                    [&](const Command& c) { return c.Name == name; });
    if (found != table.Commands.end()) return *found;
    table.Commands.push_back(Command{name, {}, {}, {}, {}});
    return table.Commands.back();
}

// One alternative of a synopsis: options before the command word are the
// program's, after it the command's; the other words make the form.
void readAlternative(Table& table, const std::vector<Token>& words) {
    // Unset means that no plain word has come yet; set but empty means that the first one was no
    // word to type, so the program has no command word here. Options need the difference: in
    // "[--json] play [--loop] FILE", --json goes to the program and --loop to play.
    std::optional<std::string> command;
    Form form;
    std::vector<Option> options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Token& token = words[i];
        if (isOption(token.Text)) {
            Option option{token.Text, takesValue(words, i), {}};
            // Steps past the value as well, or it would be read again as the command word or as a
            // part of the form.
            if (option.TakesValue) option.Value = wordFor(words[++i]);
            if (command) options.push_back(std::move(option));
            else addOption(table.Options, std::move(option));
            continue;
        }
        // COMMAND stands for the commands listed with synopses of their own.
        if (token.Text == "COMMAND") return;
        const Word word = wordFor(token);
        if (!command) {
            // For "play FILE", play becomes the command and is left out of the form, which is then
            // just FILE. For "FILE" alone the command is empty, and FILE falls through to become
            // the first word of the form.
            command = word.What == Word::Kind::Literal ? word.Words[0] : std::string();
            if (word.What == Word::Kind::Literal) continue;
        }
        form.push_back(word);
    }
    Command& target = commandNamed(table, command.value_or(std::string()));
    for (Option& option : options) addOption(target.Options, std::move(option));
    // The same form written in two synopses is kept once, so the script does not try it twice.
    if (std::find(target.Forms.begin(), target.Forms.end(), form) == target.Forms.end())
        target.Forms.push_back(std::move(form));
}

// Shell words are written in single quotes.
std::string quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        // A single quote cannot stand inside single quotes, so the text is closed, an escaped
        // quote added and the text opened again: it's becomes 'it'\''s'. No other character is
        // special there.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string joined(const std::vector<std::string>& words, std::string_view between) {
    std::string out;
    for (const std::string& word : words) {
        if (!out.empty()) out += between;
        out += word;
    }
    return out;
}

// A word as the scripts read it: "=set" a word to type, ":a|b" a choice,
// "@f" a file, "@d" a folder, "%" a field, "_" anything; "*" after it when
// it repeats.
std::string code(const Word& word) {
    // scriptData joins the codes of a form with ',' and the forms of a command with ' ', and the
    // shell bodies split at the same two signs. A form word holding either would therefore be cut
    // apart.
    std::string out;
    switch (word.What) {
        case Word::Kind::Any: out = "_"; break;
        // at(0) throws on a literal without words; wordFor gives each literal exactly one.
        case Word::Kind::Literal: out = "=" + word.Words.at(0); break;
        case Word::Kind::Choice: out = ":" + joined(word.Words, "|"); break;
        case Word::Kind::File: out = "@f"; break;
        case Word::Kind::Folder: out = "@d"; break;
        case Word::Kind::Fields: out = "%"; break;
    }
    return word.Repeats ? out + "*" : out;
}

// The key of a command in the scripts' tables: "-" for the words of a
// program without a command word.
std::string key(const std::string& command) { return command.empty() ? "-" : command; }

// Rows of key and value for the script's tables, in table order. Takes is keyed by command and
// option, as in "play:--size", with "-:" in front for the program's own options; its values are
// codes as code() writes them.
struct ScriptData {
    std::vector<std::string> Commands;
    std::vector<std::pair<std::string, std::string>> Options, Takes, Forms, Fields;
};

ScriptData scriptData(const Table& table) {
    ScriptData d;
    std::vector<std::string> global;
    for (const Option& o : table.Options) {
        global.push_back(o.Name);
        if (o.TakesValue) d.Takes.emplace_back("-:" + o.Name, code(o.Value));
    }
    // Help is offered even if no synopsis mentions it.
    if (std::find(global.begin(), global.end(), "--help") == global.end()) global.emplace_back("--help");
    d.Options.emplace_back("-", joined(global, " "));
    for (const Command& c : table.Commands) {
        if (!c.Name.empty()) d.Commands.push_back(c.Name);
        std::vector<std::string> names;
        for (const Option& o : c.Options) {
            names.push_back(o.Name);
            if (o.TakesValue) d.Takes.emplace_back(key(c.Name) + ":" + o.Name, code(o.Value));
        }
        if (!names.empty() && !c.Name.empty()) d.Options.emplace_back(c.Name, joined(names, " "));
        std::vector<std::string> forms;
        // A command with the forms "FILE..." and "all" gets the row "@f* =all". A form without
        // words has nothing to complete and is left out, but the command still gets its row, if
        // need be an empty one.
        for (const Form& form : c.Forms) {
            std::vector<std::string> codes;
            for (const Word& w : form) codes.push_back(code(w));
            if (!codes.empty()) forms.push_back(joined(codes, ","));
        }
        d.Forms.emplace_back(key(c.Name), joined(forms, " "));
        if (!c.Fields.empty()) d.Fields.emplace_back(key(c.Name), joined(c.Fields, " "));
        // The key "command:word" is the one the '%' case of the offering helpers looks up first,
        // before it falls back to the command's own row.
        for (const auto& [word, after] : c.FieldsAfter) d.Fields.emplace_back(key(c.Name) + ":" + word, joined(after, " "));
    }
    return d;
}

// Signs that a plain function name should not hold become '_': "my-tool" gives "_my_tool". The
// cast keeps isalnum from being handed a negative value.
std::string functionName(const std::string& program) {
    std::string name = "_";
    for (const char c : program) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The tables as shell assignments, one table a line.
std::string assignments(const ScriptData& d, bool zsh) {
    // The tables are local to the completion function, yet the offering helper can read them: in
    // both shells a function sees the locals of the one that called it.
    std::string out = "    local -a commands=(";
    for (std::size_t i = 0; i < d.Commands.size(); ++i) out += (i ? " " : "") + quoted(d.Commands[i]);
    out += ")\n";
    const auto table = [&](const char* name, const std::vector<std::pair<std::string, std::string>>& rows) {
        out += std::string("    local -A ") + name + "\n    " + name + "=(";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            out += i ? "\n        " : "";
            // zsh takes a flat list of keys and values in turn, bash wants [key]=value. Both sides
            // are quoted, so spaces and bars in them reach the table unchanged.
            if (zsh) out += quoted(rows[i].first) + " " + quoted(rows[i].second);
            else out += "[" + quoted(rows[i].first) + "]=" + quoted(rows[i].second);
        }
        out += ")\n";
    };
    table("options", d.Options);
    table("takes", d.Takes);
    table("forms", d.Forms);
    table("fields", d.Fields);
    return out;
}

// $1 is a code and $2 the text typed so far. The '*' for repeating comes off first, then the first
// sign picks the source: ":on|off" with "of" typed adds "off". Each case adds to COMPREPLY and
// does not replace it, since several forms may offer words in one run. Field names get a '=' and
// no space after them, so that the value can follow at once. `fields`, `command` and `typed` are
// the caller's locals.
constexpr std::string_view kBashOffer = R"(    local what=${1%\*} typing=$2
    case $what in
        =*) COMPREPLY+=($(compgen -W "${what#=}" -- "$typing")) ;;
        :*) what=${what#:}; COMPREPLY+=($(compgen -W "${what//|/ }" -- "$typing")) ;;
        # Names are read a line each: a space in one stays.
        @f) compopt -o filenames 2>/dev/null
            mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$typing") ;;
        @d) compopt -o filenames 2>/dev/null
            mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$typing") ;;
        # The names of the form's first word where it has its own (batch
        # players), else the command's.
        %) compopt -o nospace 2>/dev/null
           COMPREPLY+=($(compgen -W "${fields[$command:${typed[0]-}]-${fields[$command]-}}" -S = -- "$typing")) ;;
    esac
}
)";

// Takes the code alone, since compadd compares the offered words with the typed text by itself.
// typed[1] is the form's first word here, as zsh counts arrays from 1, where the bash text has
// typed[0].
constexpr std::string_view kZshOffer = R"(    local what=${1%\*}
    case $what in
        "="*) compadd -- ${what#=} ;;
        :*) compadd -- ${(s:|:)${what#:}} ;;
        @f) _files ;;
        @d) _files -/ ;;
        %) compadd -S = -- ${=${fields[${command}:${typed[1]}]:-${fields[$command]}}} ;;
    esac
}
)";

// The first loop after the joining finds the command and the plain words, stepping over an
// option's value if `takes` has a row for it. If the first plain word is no known command,
// `command` stays "-" and the word counts as part of a form. Then the first fitting case wins: a
// value after '=', a value after an option, an option name, the next word of a form. For the last,
// typed words are held against the codes one by one; a code with '*' is not stepped past, so "@f*"
// goes on offering files. OFFER is a placeholder that script() fills in.
constexpr std::string_view kBashBody = R"(    # The words before the one completed: the command, and the words after
    # it (its options and their values left out). A Name=Value or
    # --option=value that bash split at '=' is put together again.
    local -a line=()
    local k
    for ((k = 0; k <= COMP_CWORD; k++)); do
        if ((k > 1)) && [[ ${COMP_WORDS[k]} == "=" || ${line[${#line[@]}-1]} == *= ]]; then
            line[${#line[@]}-1]+=${COMP_WORDS[k]}
        else
            line+=("${COMP_WORDS[k]}")
        fi
    done
    local cur=${line[${#line[@]}-1]} last=$((${#line[@]} - 1))
    local command=- chosen=0 ended=0 i word c
    local -a typed=()
    for ((i = 1; i < last; i++)); do
        word=${line[i]}
        if ((!ended)) && [[ $word == -- ]]; then ended=1; continue; fi
        if ((!ended)) && [[ $word == -?* ]]; then
            if [[ $word != *=* ]] && [[ -n ${takes[$command:$word]+x} || -n ${takes[-:$word]+x} ]]; then ((i++)); fi
            continue
        fi
        if ((!chosen)); then
            chosen=1
            for c in "${commands[@]}"; do
                if [[ $c == "$word" ]]; then command=$c; continue 2; fi
            done
        fi
        typed+=("$word")
    done

    COMPREPLY=()
    local value
    # The value of an option: after it, or after its '='.
    if ((!ended)) && [[ $cur == --*=* ]]; then
        value=${takes[$command:${cur%%=*}]-${takes[-:${cur%%=*}]-}}
        [[ -n $value ]] && OFFER "$value" "${cur#*=}"
        return 0
    fi
    local prev=${line[last-1]}
    if ((!ended && last > 1)) && [[ $prev == -?* && $prev != *=* ]]; then
        value=${takes[$command:$prev]-${takes[-:$prev]-}}
        if [[ -n $value ]]; then OFFER "$value" "$cur"; return 0; fi
    fi
    if ((!ended)) && [[ $cur == -* ]]; then
        local offered=${options[-]}
        if [[ $command == - ]]; then
            for c in "${!options[@]}"; do [[ $c == - ]] || offered+=" ${options[$c]}"; done
        else
            offered+=" ${options[$command]-}"
        fi
        COMPREPLY=($(compgen -W "$offered" -- "$cur"))
    else
        ((!chosen)) && COMPREPLY+=($(compgen -W "${commands[*]}" -- "$cur"))
        # The next word of each form the typed words fit.
        local form at n code fits
        # A word to type of one form is not the value of another
        # (`player set` is no player numbered "set").
        local literals=" "
        for form in ${forms[$command]-}; do
            for code in ${form//,/ }; do [[ $code == =* ]] && literals+="${code#=} "; done
        done
        for form in ${forms[$command]-}; do
            local -a codes=(${form//,/ })
            at=0; fits=1
            for ((n = 0; n < ${#typed[@]}; n++)); do
                if ((at >= ${#codes[@]})); then fits=0; break; fi
                code=${codes[at]%\*}
                case $code in
                    =*) [[ ${typed[n]} == "${code#=}" ]] || { fits=0; break; } ;;
                    :*) [[ "|${code#:}|" == *"|${typed[n]}|"* ]] || { fits=0; break; } ;;
                    *) [[ $literals == *" ${typed[n]} "* ]] && { fits=0; break; } ;;
                esac
                [[ ${codes[at]} == *\* ]] || ((at++))
            done
            ((fits && at < ${#codes[@]})) && OFFER "${codes[at]}" "$cur"
        done
    fi
    # Each word once, in the order found.
    if ((${#COMPREPLY[@]} > 1)); then
        local -A seen=()
        local -a once=()
        for word in "${COMPREPLY[@]}"; do
            [[ -n ${seen[$word]+x} ]] || once+=("$word")
            seen[$word]=1
        done
        COMPREPLY=("${once[@]}")
    fi
    return 0
)";

// Takes the same steps as the bash body with the indexes one higher: words[1] is the program, so
// arguments start at 2 and codes at 1. A "--size=3" is handled as one word and needs no joining;
// compset moves the part up to '=' out of the way, so that only the value is compared. Repeated
// offers are held back by remembering the codes in `offered`, where bash sorts out the finished
// list.
constexpr std::string_view kZshBody = R"(    local cur=${words[CURRENT]} command=- chosen=0 ended=0 i word
    local -a typed
    for ((i = 2; i < CURRENT; i++)); do
        word=${words[i]}
        if ((!ended)) && [[ $word == -- ]]; then ended=1; continue; fi
        if ((!ended)) && [[ $word == -?* ]]; then
            if [[ $word != *=* ]] && (( ${+takes[$command:$word]} || ${+takes[-:$word]} )); then ((i++)); fi
            continue
        fi
        if ((!chosen)); then
            chosen=1
            if (( ${commands[(Ie)$word]} )); then command=$word; continue; fi
        fi
        typed+=("$word")
    done

    local value
    if ((!ended)) && [[ $cur == --*=* ]]; then
        value=${takes[$command:${cur%%=*}]:-${takes[-:${cur%%=*}]}}
        if [[ -n $value ]]; then
            compset -P '*='
            OFFER $value
        fi
        return
    fi
    local prev=${words[CURRENT-1]}
    if ((!ended && CURRENT > 2)) && [[ $prev == -?* && $prev != *=* ]]; then
        value=${takes[$command:$prev]:-${takes[-:$prev]}}
        if [[ -n $value ]]; then OFFER $value; return; fi
    fi
    if ((!ended)) && [[ $cur == -* ]]; then
        local offered=${options[-]}
        if [[ $command == - ]]; then
            offered+=" ${(j: :)${(v)options}}"
        else
            offered+=" ${options[$command]}"
        fi
        compadd -- ${(u)=offered}
        return
    fi
    ((!chosen)) && compadd -- $commands
    local form at n code fits
    local -a codes offered literals
    # A word to type of one form is not the value of another.
    for form in ${=forms[$command]}; do
        for code in ${(s:,:)form}; do [[ $code == "="* ]] && literals+=(${code#=}); done
    done
    for form in ${=forms[$command]}; do
        codes=(${(s:,:)form})
        at=1; fits=1
        for ((n = 1; n <= ${#typed}; n++)); do
            if ((at > ${#codes})); then fits=0; break; fi
            code=${codes[at]%\*}
            case $code in
                "="*) [[ ${typed[n]} == ${code#=} ]] || { fits=0; break; } ;;
                :*) [[ "|${code#:}|" == *"|${typed[n]}|"* ]] || { fits=0; break; } ;;
                *) (( ${literals[(Ie)${typed[n]}]} )) && { fits=0; break; } ;;
            esac
            [[ ${codes[at]} == *\* ]] || ((at++))
        done
        # Each code once: two forms may go on with the same word.
        if ((fits && at <= ${#codes} && !${offered[(Ie)${codes[at]%\*}]})); then
            offered+=(${codes[at]%\*})
            OFFER ${codes[at]}
        fi
    done
)";

}  // namespace

Table readUsage(std::string_view program, std::string_view help) {
    Table table;
    table.Program = std::string(program);
    std::istringstream in{std::string(help)};
    std::string line;
    while (std::getline(in, line)) {
        std::string_view rest = line;
        if (rest.rfind("usage:", 0) == 0) rest.remove_prefix(6);
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) continue;
        rest.remove_prefix(start);
        // The name must be followed by a space or the end of the line, so a line about
        // "tool-extra" is not read as one about "tool". Lines that do not start with the name,
        // such as descriptions, are skipped here too.
        if (rest.substr(0, program.size()) != program ||
            (rest.size() > program.size() && rest[program.size()] != ' '))
            continue;
        rest.remove_prefix(program.size());
        // A description beside the synopsis starts after two spaces.
        const std::size_t firstWord = rest.find_first_not_of(' ');
        if (firstWord == std::string_view::npos) continue;
        // The search starts at the first word, so that wide spacing after the program's name is
        // not mistaken for the gap. From " play FILE  play a file" the gap is found at 10, which
        // leaves " play FILE".
        const std::size_t gap = rest.find("  ", firstWord);
        if (gap != std::string_view::npos) rest = rest.substr(0, gap);
        const std::vector<Token> words = tokens(rest);
        std::vector<Token> alternative;
        for (const Token& token : words) {
            // Only a "|" standing alone parts alternatives, and the name is not repeated after it:
            // "play FILE | stop" gives the commands play and stop. A bar inside a word, as in
            // "on|off", stays with the word as a choice.
            if (token.Text == "|") {
                readAlternative(table, alternative);
                alternative.clear();
            } else {
                alternative.push_back(token);
            }
        }
        // Nothing is left after a closing "|", and reading an empty alternative would add a
        // command without a name.
        if (!alternative.empty()) readAlternative(table, alternative);
    }
    return table;
}

// The keys are option names with their dashes, and each option of that name is changed, the
// program's and the commands' alike. The words replace what the synopsis said: "--style NAME" with
// dark and light is then offered as ":dark|light". An option without a value stays as it is.
void addValueWords(Table& table, const std::map<std::string, std::vector<std::string>>& words) {
    const auto apply = [&](std::vector<Option>& options) {
        for (Option& option : options) {
            const auto found = words.find(option.Name);
            if (found == words.end() || !option.TakesValue) continue;
            option.Value.What = Word::Kind::Choice;
            option.Value.Words = found->second;
        }
    };
    apply(table.Options);
    for (Command& command : table.Commands) apply(command.Options);
}

// A key is a command, or a command and the first word of its form: "batch" sets the names for the
// command, "batch players" those used once players has been typed. Names given later replace
// earlier ones, and a key whose command is not in the table is ignored.
void addFields(Table& table, const std::map<std::string, std::vector<std::string>>& fields) {
    for (const auto& [name, names] : fields) {
        const std::size_t space = name.find(' ');
        const std::string commandName = name.substr(0, space);
        for (Command& command : table.Commands) {
            if (command.Name != commandName) continue;
            if (space == std::string::npos) command.Fields = names;
            else command.FieldsAfter[name.substr(space + 1)] = names;
        }
    }
}

namespace {

// A script: its offering helper, then its function, which holds the tables.
std::string script(const Table& table, bool zsh, std::string_view offer, std::string_view body) {
    const std::string name = functionName(table.Program);
    std::string text(body);
    // Only the fixed body is searched, before the tables are joined to it, so a table entry that
    // reads OFFER is left alone. Naming the helper after the program keeps the scripts of several
    // programs apart in one shell.
    for (std::size_t at = text.find("OFFER"); at != std::string::npos; at = text.find("OFFER", at))
        text.replace(at, 5, name + "_offer");
    // The offering text brings its own closing brace, while the body gets its brace here, after
    // the tables and the code that reads them.
    return "# " + std::string(zsh ? "zsh" : "bash") + " completion of " + table.Program +
           ": its commands, options and values, made\n# from its --help (and its field lists) when it was built.\n" +
           "\n# " + name + "_offer CODE [TYPED]: the words of one code of the tables below.\n" + name +
           "_offer() {\n" + std::string(offer) + "\n" + name + "() {\n" + assignments(scriptData(table), zsh) + text +
           "}\n";
}

}  // namespace

// Reading the script into a shell defines both functions; the last line then ties the main one to
// the program's name.
std::string bashScript(const Table& table) {
    return script(table, false, kBashOffer, kBashBody) + "complete -F " + functionName(table.Program) + " " +
           table.Program + "\n";
}

// zsh looks for "#compdef" on the first line of a completion file, so nothing may come before it.
// The file is loaded as a function on first use: that run defines the real functions, and the call
// at the end answers the completion that was asked for.
std::string zshScript(const Table& table) {
    return "#compdef " + table.Program + "\n" + script(table, true, kZshOffer, kZshBody) +
           functionName(table.Program) + " \"$@\"\n";
}

}  // namespace completion
