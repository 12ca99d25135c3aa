#include "app/UGlobals.h"

#include "util/Console.h"
#include "util/Exceptions.h"

// The banner and the usage text are written as they stand: scripts and people compare them whole.

// FILLVAR_VERSION is the project's version, set by the build.
const char* const Banner = "Fillvar v" FILLVAR_VERSION
                           " - Copyright (c) 2026 the Fillvar developers. Free software, without warranty.";

const char* const VersionLine = "Fillvar " FILLVAR_VERSION;

// clang-format off
const std::array<const char*, 60> UsageLines = {
    // What Fillvar is.
    "Fillvar is a utility that generates text files (or executes other commands) by replacing text",
    "enclosed in placeholders using sets of key-value pairs.",
    "",

    // The file-generation form.
    "Usage: (input and output text files)",
    "       Fillvar <input_file> <output_file>",
    "                  [-Ddefinition=<definition_file> [-D...]]",
    "                  [-Eprefix]",
    "                  [-nodate] [-debug] [-quiet] [-test]",
    "",

    // The command form.
    " ...or... (immediate command-line execution)",
    "",
    "       Fillvar -C\"command line with arguments\"",
    "                  [-Ddefinition=<definition_file> [-D...]]",
    "                  [-Eprefix]",
    "                  [-nodate] [-debug] [-quiet] [-test]",
    "",

    // What the two forms do, and the date placeholders.
    "  The first command above will generate <output_file> using <input_file> as the source and ",
    "  will replace any string matching ${definition.key} to its value taken from <definition_file>.",
    "  The second command will replace ${...} placeholders on the passed command line, then it will execute",
    "  the parsed command as a child process it. The OS exitcode of the child process will be returned as the ",
    "  exit code of Fillvar.",
    "",
    "  Fillvar will also replace strings matching ${dt[+/-n]:<dateformat>} (e.g. ${dt:dd/mm/yyyy}) to the ",
    "  current date formatted as described in the <dateformat> string. Use +/-n to adjust current date in days",
    "  (e.g. ${dt-7:dd/mm/yyyy} is a week before today). Accepted date formats are: ",
    "      d, dd, ddd, dddd, ddddd, dddddd    Different representations of Current Day",
    "      m, mm, mmm, mmmm                   Current Month",
    "      yy, yyyy                           Current Year",
    "      h, hh, n, nn, s, ss, z, zzz        Hours, Minutes, Seconds, Milliseconds",
    "      t, tt                              Time in Short and Long format",
    "      am/pm, a/p, ampm                   am or pm for 12-hour clock display",
    "      e                                  ISO day of week",
    "      f, ff, fff                         ISO day of year",
    "      w, ww                              ISO week of year (1=Monday, 7=Sunday)",
    "      ii, iiii                           ISO year for ISO week",
    "      'xxxx'                             Text enclosed in quotes is displayed as is",
    "",

    // The options.
    "Options:",
    "  -D : Definition files should have \"key=value\" pairs in each line, similar to Java .properties files",
    "",
    "  -E : Use -E to load environment variables using the prefix. Variables in templates should be referred",
    "       to as: \"prefix.env_var_name\", e.g. -Eenv will match \"env.username\" to the logged on user.",
    "       NOTE!!! Environment variable names will be converted to lowercase when loaded!",
    "",
    "  -C : Use -C to parse and execute a command-line instead of using input and output files.",
    "       This is useful when you need to parameterize a cmd line in a batch file and replace values on it",
    "       with values found in definition files.",
    "",

    // Examples.
    "  Examples:  fillvar input.txt output.txt -Ddef=file1.txt -Ddef2=file2.txt -Eenv",
    "             fillvar -C\"dbclient admin/${password.admin}@proddb @script.sql\"",
    "",

    // The FILLVAR variable.
    "  To shorten the length of the Fillvar command line you may alternatively set the ",
    "  environment variable FILLVAR to a comma-separated list of definitions",
    "  using the following syntax:",
    "     SET FILLVAR=-Eprefix;-Ddefinition=file;-Ddef2=file2.txt;...",
    "",

    // The run flags.
    "  -nodate        Do not replace current date in place of ${dt:<dateformat>}",
    "  -debug         Debug Mode On",
    "  -quiet         Quiet Mode - No console output",
    "  -test          Test Mode to check the definition configuration - no replacements are made",
};

const std::array<const char*, 19> HelpLines = {
    "",
    "More options:",
    "  -Oprefix=<overrides_file> [-O...]",
    "                 Load after all -D and -E definitions: its keys replace those loaded, or are added",
    "  ${prefix.key:-default}",
    "                 The key's value, or the default when the key is empty or not defined",
    "  -strict        Fail, leaving the output as it was, when a placeholder of a loaded prefix is not",
    "                 filled, a date placeholder is wrong or an -O key replaces no definition",
    "  -lf            End the output file's lines with LF alone instead of CR LF",
    "  -              As <input_file>, read standard input; as <output_file>, write standard output",
    "  <folder>       As <input_file>, fill every file under the folder (its subfolders too) into",
    "                 the same name under <output_file>, a folder: all of them, or none if one fails",
    "  --version      Show the name and version of Fillvar",
    "  --help, -h, -? Show this text (on Windows also /?)",
    "",
    "  Files: ANSI or UTF-8 text, or UTF-16 with its byte-order mark, read as ANSI text (on Linux as",
    "  UTF-8); a UTF-16 template gives a UTF-16 output.",
    "",
    "  The manual: \"man fillvar\", or the README that comes with Fillvar.",
};
// clang-format on

void ShowUsage(const Os::ConsoleService& streams) {
    TConsole console(streams); // the usage text comes before anything is loaded
    console.WriteLine("");
    console.WriteLine(Banner);
    console.WriteLine("");
    for (const char* line : UsageLines)
        console.WriteLine(line);
}

void ShowHelp(const Os::ConsoleService& streams) {
    ShowUsage(streams);
    TConsole console(streams);
    for (const char* line : HelpLines)
        console.WriteLine(line);
}

void ShowVersion(const Os::ConsoleService& streams) {
    TConsole(streams).WriteLine(VersionLine);
}

void ReportError(std::string_view text, TConsole& console) {
    console.WriteErrorStreamLine(text);
    if (!console.StandardOutputIsData())
        console.WriteLine(text);
}

namespace {
// A definition file name is read into a buffer of 256 characters, so a longer name is cut, not
// refused; the existence test then sees the cut name.
constexpr std::size_t MaxFileNameLength = 255;

// The place a malformed spec's message names for each check. Scripts match these messages whole, so
// they are fixed texts, not wherever the checks happen to stand in this file.
constexpr const char* SpecCheckSource = "app/UGlobals.cpp";
constexpr int PrefixCheckLine = 120;
constexpr int EqualsCheckLine = 122;

// The prefix between the option and the first "=", and the file name after it, cut to 255 characters.
DefinitionSpec SplitSpec(std::string_view spec, std::size_t equals) {
    DefinitionSpec result;
    result.Prefix = std::string(spec.substr(2, equals - 2));
    result.FileName = std::string(spec.substr(equals + 1, MaxFileNameLength));
    return result;
}
} // namespace

// A definition spec is "-D", a prefix, "=" and a file name. The prefix may be empty and may hold
// blanks and periods; it is used as written. The file name is everything after the first "=", cut to
// 255 characters, neither trimmed nor unquoted: the same spec comes from the command line, where the
// shell has removed quotes, and from FILLVAR, where they stay part of the name.
DefinitionSpec ParseDefinitionSpec(std::string_view spec) {
    if (spec.substr(0, 2) != "-D")
        RaiseAssertion("Definition syntax error (-D not found)", SpecCheckSource, PrefixCheckLine);
    const std::size_t equals = spec.find('=');
    if (equals == std::string_view::npos)
        RaiseAssertion("Definition syntax error (= not found)", SpecCheckSource, EqualsCheckLine);
    return SplitSpec(spec, equals);
}

DefinitionSpec ParseOverrideSpec(std::string_view spec) {
    const std::size_t equals = spec.find('=');
    if (equals == std::string_view::npos)
        throw Exception("Override syntax error (= not found): " + std::string(spec));
    return SplitSpec(spec, equals);
}
