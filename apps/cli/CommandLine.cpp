/*
 * Dispatches a command line to a table of registered commands and turns every outcome into an exit
 * status. CommandTable::Add derives each command's flags, value options and positional-count
 * limits from its usage text. CommandTable::Run handles help and version, looks for a per-command
 * --help, checks for a pending termination signal, and parses the remaining words against the
 * derived syntax into Arguments for the handler. Exceptions thrown on the way become one line on
 * standard error: a stop gives 128 plus the signal, a usage error gives ExitUsage, and anything
 * else gives ExitFailure. The file helpers read a whole file, replace a file through a temporary,
 * decode a measurement image, and parse numbers, raising errors that feed the same status mapping.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "TerminationSignals.h"
#include "apps/ProgramOptions.h"
#include "core/DeviceRecordCheck.h"
#include "core/MeasureImage.h"
#include "core/NumberFormat.h"

namespace zemvalkorta::cli {

namespace {

constexpr std::string_view ProgramName = "zemvalkorta-cli";

// A word that starts with "-" is an option unless it reads as a number, so
// that negative values can be passed as arguments.
bool LooksLikeOption(std::string_view word) {
    // Needs at least two characters, so a lone "-" is positional. "-5", "-.5" and "-,5" are
    // positional as well, while "--json" and "-h" are options.
    if (word.size() < 2 || word[0] != '-') return false;
    const char next = word[1];
    return !(std::isdigit(static_cast<unsigned char>(next)) || next == '.' || next == ',');
}

// Folds a possibly multi-line exception text into one line for standard error. For example,
// "bad\nvalue\n" becomes "bad value", and a text that ends up empty is reported as "unknown
// error".
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? "unknown error" : text;
}

// The most words a repeatable argument ("IMAGE...") takes.
constexpr std::size_t RepeatedArgumentLimit = 100000;

// Opening and closing marks of optional ("[...]") and alternative ("(...)") groups.
constexpr std::string_view GroupOpeners = "[(";
constexpr std::string_view GroupClosers = "])";

// Splits on single spaces and drops the empty pieces that doubled spaces produce. "PROJECT
// [--json]" gives the two words "PROJECT" and "[--json]".
std::vector<std::string_view> UsageWords(std::string_view usage) {
    std::vector<std::string_view> words;
    while (!usage.empty()) {
        const std::size_t end = std::min(usage.find(' '), usage.size());
        if (end > 0) words.push_back(usage.substr(0, end));
        usage.remove_prefix(std::min(end + 1, usage.size()));
    }
    return words;
}

// The word without the group marks around it ("[--json]" is "--json").
std::string_view Bare(std::string_view word) {
    // Strips the leading openers, then cuts after the last non-closer. A word made only of marks,
    // such as "[(", comes out empty, because npos plus one wraps to zero.
    word.remove_prefix(std::min(word.find_first_not_of(GroupOpeners), word.size()));
    return word.substr(0, word.find_last_not_of(GroupClosers) + 1);
}

// An option's value: a placeholder that opens no group of its own.
bool IsValueWord(std::string_view word) {
    // "SECONDS]" and "x,y,z" are values. "|", "[--json]" and "(--dims" are not, so an option
    // followed by one of those words is read as a flag.
    return !word.empty() && GroupOpeners.find(word.front()) == std::string_view::npos && word.front() != '-' &&
           word != "|";
}

// Fills in the syntax the usage text shows.
void DeclareSyntaxFromUsage(Command& command) {
    // Worked through "PROJECT PK [--original] [--wait SECONDS]": PROJECT and PK each add one to
    // both the minimum and the maximum. "[--original" ends with "]", so it is a flag. "[--wait" is
    // followed by the value "SECONDS]", so it becomes a value option and that value is skipped.
    const std::vector<std::string_view> words = UsageWords(command.Usage);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const std::string_view bare = Bare(word);
        if (bare.empty() || bare == "|") continue;
        if (bare.front() == '-') {
            // An option whose word itself closes a group, like "[--json]", cannot be followed by
            // its own value.
            const bool closesAGroup = GroupClosers.find(word.back()) != std::string_view::npos;
            if (!closesAGroup && i + 1 < words.size() && IsValueWord(words[i + 1])) {
                command.ValueOptions.emplace_back(bare);
                ++i;
            } else {
                command.Flags.emplace_back(bare);
            }
        } else {
            // Only words that do not open with "[" are required, so "[PK]" raises the maximum but
            // not the minimum.
            if (word.front() != '[') ++command.MinimumPositional;
            // A repeatable word such as "IMAGE..." lifts the maximum to RepeatedArgumentLimit
            // instead of adding one.
            command.MaximumPositional = bare.ends_with("...") ? RepeatedArgumentLimit : command.MaximumPositional + 1;
        }
    }
}

}  // namespace

Arguments::Arguments(std::vector<std::string> positional, std::vector<std::string> flags,
                     std::map<std::string, std::string, std::less<>> values)
    : positional_(std::move(positional)), flags_(std::move(flags)), values_(std::move(values)) {}

// Linear search. Parse stores each flag at most once, so the list stays short.
bool Arguments::Has(std::string_view flag) const {
    return std::find(flags_.begin(), flags_.end(), flag) != flags_.end();
}

// Returns a copy of the stored value, or nullopt when the option was not given.
std::optional<std::string> Arguments::Value(std::string_view option) const {
    const auto found = values_.find(option);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

// The usage text is parsed here once, so Parse later accepts exactly the options the help shows.
// Names must be unique; a second registration of a name throws std::logic_error.
void CommandTable::Add(std::string name, std::string usage, std::string summary, CommandHandler run) {
    if (Find(name) != nullptr) throw std::logic_error("command registered twice: " + name);
    Command command{
        .Name = std::move(name), .Usage = std::move(usage), .Summary = std::move(summary), .Run = std::move(run)};
    DeclareSyntaxFromUsage(command);
    commands_.push_back(std::move(command));
}

// Returns a pointer into commands_. A later Add may reallocate that vector, so the pointer is
// valid only until the next registration.
const Command* CommandTable::Find(std::string_view name) const {
    for (const Command& command : commands_)
        if (command.Name == name) return &command;
    return nullptr;
}

// Lists the commands in registration order, each with its usage on one line and its summary
// indented beneath.
std::string CommandTable::HelpText() const {
    std::string text = "Usage: " + std::string(ProgramName) + " COMMAND [ARGUMENT]...\n" +
                       "  or:  " + std::string(ProgramName) + " COMMAND --help\n" +
                       "Do without the window what the window of ZEMVALKORTA-1.0 does: create projects,\n"
                       "download the instrument's measurements into them, process, grade, show, change,\n"
                       "export and report them.\n"
                       "\n"
                       "Commands:\n";
    for (const Command& command : commands_) {
        text += "  " + command.Name + " " + command.Usage + "\n";
        text += "         " + command.Summary + "\n";
    }
    text += "\nOptions:\n" + apps::StandardOptionsHelp() +
            "\n"
            "Exit status:\n"
            "  0  success\n"
            "  1  failure, told in one line on standard error\n"
            "  2  wrong usage\n"
            "\n" +
            apps::ReportBugsHelp();
    return text;
}

std::string CommandTable::CommandHelpText(const Command& command) {
    std::string text =
        "Usage: " + std::string(ProgramName) + " " + command.Name + " " + command.Usage + "\n" + command.Summary + "\n";
    text += "\n  -h, --help     display this help and exit\n";
    return text;
}

// Scans the words left to right. Once "--" has been seen, every word is positional, and so is any
// word LooksLikeOption rejects, such as "-3".
Arguments CommandTable::Parse(const Command& command, const std::vector<std::string>& words) {
    std::vector<std::string> positional;
    std::vector<std::string> flags;
    std::map<std::string, std::string, std::less<>> values;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || !LooksLikeOption(word)) {
            positional.push_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (std::find(command.Flags.begin(), command.Flags.end(), word) != command.Flags.end()) {
            // Repeating a flag is allowed and has no further effect.
            if (std::find(flags.begin(), flags.end(), word) == flags.end()) flags.push_back(word);
        } else if (std::find(command.ValueOptions.begin(), command.ValueOptions.end(), word) !=
                   command.ValueOptions.end()) {
            // The next word is taken as the value even if it starts with "-", so "--comment -x"
            // stores "-x". Giving the same value option twice is a usage error.
            if (i + 1 >= words.size()) throw UsageError(command.Name + ": option " + word + " needs a value");
            if (values.contains(word)) throw UsageError(command.Name + ": option " + word + " given twice");
            values[word] = words[++i];
        } else {
            throw UsageError(command.Name + ": unknown option " + word);
        }
    }
    // The count check runs after every word has been read. An unknown option therefore wins over a
    // wrong number of arguments, and a count error shows the full usage line.
    if (positional.size() < command.MinimumPositional || positional.size() > command.MaximumPositional)
        throw UsageError("usage: " + std::string(ProgramName) + " " + command.Name + " " + command.Usage);
    return Arguments(std::move(positional), std::move(flags), std::move(values));
}

// Keeps the signal number so that Run can derive the exit status from it.
StopRequest::StopRequest(int signal)
    : std::runtime_error("остановлено по сигналу " + std::to_string(signal) + ", несохранённое не сохранено"),
      signal_(signal) {}

// A cancellation point: it throws StopRequest only when TakeTerminationSignal reports a non-zero
// signal, and otherwise returns.
void StopPoint() {
    if (const int signal = TakeTerminationSignal(); signal != 0) throw StopRequest(signal);
}

// Handlers are ordered from most to least specific. StopRequest is a std::runtime_error and so
// must be caught before the std::exception handler, and so must UsageError.
int CommandTable::Run(int argc, const char* const* argv) const {
    try {
        // With no command given, the help goes to standard error, since this is a usage error.
        if (argc < 2) {
            std::cerr << HelpText();
            return ExitUsage;
        }
        const std::string_view name = argv[1];
        // "--version" is recognised only as the first word.
        if (name == "--version") {
            std::cout << apps::VersionText(ProgramName);
            return ExitSuccess;
        }
        // "help COMMAND" prints that command's help, and an unknown name there is a usage error.
        // Words after argv[2] are ignored.
        if (name == "help" || name == "--help" || name == "-h") {
            if (argc > 2) {
                const Command* command = Find(argv[2]);
                if (command == nullptr) throw UnknownCommand(argv[2]);
                std::cout << CommandHelpText(*command);
            } else {
                std::cout << HelpText();
            }
            return ExitSuccess;
        }
        const Command* command = Find(name);
        if (command == nullptr) throw UnknownCommand(name);
        const std::vector<std::string> words(argv + 2, argv + argc);
        // "COMMAND --help" before any "--" asks for that command's help, whatever else is given.
        for (const std::string& word : words) {
            if (word == "--") break;
            if (word == "--help" || word == "-h") {
                std::cout << CommandHelpText(*command);
                return ExitSuccess;
            }
        }
        // A signal that arrived during startup stops the program before the command touches
        // anything.
        StopPoint();
        const int status = command->Run(Parse(*command, words));
        // Flushing and then testing the stream turns a failed write of the command's output into
        // ExitFailure, even when the handler itself reported success.
        std::cout.flush();
        if (!std::cout) throw std::runtime_error("cannot write the output");
        return status;
    } catch (const StopRequest& stop) {
        std::cerr << ProgramName << ": " << OneLine(stop.what()) << '\n';
        // This follows the shell convention: signal 15 gives 143.
        return 128 + stop.Signal();
    } catch (const UsageError& error) {
        std::cerr << ProgramName << ": " << OneLine(error.what()) << '\n';
        return ExitUsage;
    } catch (const std::exception& error) {
        std::cerr << ProgramName << ": " << OneLine(error.what()) << '\n';
        return ExitFailure;
    }
}

// Returned rather than thrown, so that callers can throw it and the usage-error status applies.
UsageError CommandTable::UnknownCommand(std::string_view name) {
    return UsageError("unknown command \"" + std::string(name) + "\" (try " + std::string(ProgramName) + " --help)");
}

// Reads the whole file into memory. Only bad() counts as a read error, since reaching end of file
// is how the iterator copy finishes.
std::vector<std::uint8_t> ReadBinaryFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(path.string() + ": cannot open the file");
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) throw std::runtime_error(path.string() + ": cannot read the file");
    return bytes;
}

// Writes to a sibling temporary file and renames it over the target, so the target is replaced
// only by a completely written file. On any failure the temporary is removed.
void WriteBinaryFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path temporary = path;
    // "out.bmp" becomes "out.bmp.part" in the same directory.
    temporary += ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) throw std::runtime_error(path.string() + ": cannot create the file");
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing before the check catches errors raised while flushing the last buffered bytes.
        file.close();
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error(path.string() + ": cannot write the file");
        }
    }
    std::error_code error;
    // The rename happens after the block, once the stream is closed.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error(path.string() + ": cannot write the file: " + error.message());
    }
}

TMeasureResult ReadMeasureImageFile(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> image = ReadBinaryFile(path);
    // An empty file is refused before decoding, so that it gets its own clearer message.
    if (image.empty()) throw std::runtime_error(path.string() + ": the file is empty");
    try {
        // The decoder's ImageError is rethrown as std::runtime_error with the path added, which
        // Run reports as ExitFailure.
        return DecodeStoredMeasure(image);
    } catch (const ImageError& error) {
        throw std::runtime_error(path.string() + ": not a measurement image: " + error.what());
    }
}

// std::from_chars accepts no leading "+" and no spaces. The check that stop equals end rejects
// trailing text such as "12a", and out-of-range input such as "2147483648" sets an error. All of
// these become a UsageError that names the argument.
std::int32_t ParseInteger(std::string_view text, std::string_view what) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        throw UsageError(std::string(what) + " must be an integer, not \"" + std::string(text) + "\"");
    return value;
}

// Any text ParseNumber refuses becomes a UsageError naming the argument, so a bad number exits
// with the usage status.
double ParseDouble(std::string_view text, std::string_view what) {
    double value = 0;
    if (!ParseNumber(text, value))
        throw UsageError(std::string(what) + " must be a number, not \"" + std::string(text) + "\"");
    return value;
}

}  // namespace zemvalkorta::cli
