// A template folder filled into an output folder, all or nothing: every template is filled into a
// temporary file beside its target, and only once all of them have been filled are they put in place,
// one after the other, with the signals that would end the run held back meanwhile.
#include "engine/FileMessages.h"
#include "engine/GeneratedOutput.h"
#include "engine/UTTemplateEngine.h"
#include "util/Exceptions.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The outputs of a folder's run until they are in place, and the folders made for them. Whatever is
// not committed when it ends is discarded, and the folders made are removed again where they are empty
// (those that hold a new file stay).
class TFolderOutputs {
public:
    TFolderOutputs(const Os::FileService& files, const TSecretMask& secrets)
        : Files(files), Secrets(secrets) {}
    ~TFolderOutputs() {
        Outputs.clear(); // the temporary files first, then the folders that held them
        for (auto folder = MadeFolders.rbegin(); folder != MadeFolders.rend(); ++folder)
            Files.RemoveFolder(*folder);
    }
    TFolderOutputs(const TFolderOutputs&) = delete;
    TFolderOutputs& operator=(const TFolderOutputs&) = delete;

    // A new output for `target`, filled from `source`, once the folders above it are there.
    TGeneratedOutput& Add(const std::string& target, const std::string& source) {
        if (const Os::ErrorCode code = Files.MakeFoldersFor(target, MadeFolders); code != 0)
            throw EFCreateError(FileMessage(Files, Secrets, "Cannot create file", target, code));
        Names.push_back(target);
        Outputs.push_back(std::make_unique<TGeneratedOutput>(Files, Secrets, target, source));
        return *Outputs.back();
    }

    // Puts every output in place, in order, as one step. When one fails, the error says which files
    // are new and which are as they were.
    void CommitAll() {
        Files.ReserveOpenFiles(false);
        std::vector<TGeneratedOutput*> each;
        each.reserve(Outputs.size());
        for (const auto& output : Outputs)
            each.push_back(output.get());
        std::size_t placed = 0; // new, the first ones, though the last folder may not be on the disk yet
        std::optional<std::string> failure;
        Files.WithStopsHeld([&] {
            try {
                TGeneratedOutput::CommitTogether(each, placed);
            } catch (const Exception& error) {
                failure = error.Message();
            }
        });
        if (!failure)
            return;
        // A file overwritten only in part is neither; its own message says what it holds.
        const std::size_t asTheyWere =
            placed < Outputs.size() && Outputs[placed]->IsPartlyWritten() ? placed + 1 : placed;
        throw Exception(*failure + "; new: " + NameList(0, placed) +
                        "; as they were: " + NameList(asTheyWere, Outputs.size()));
    }

private:
    std::string NameList(std::size_t from, std::size_t to) const {
        if (from == to)
            return "none";
        std::string names;
        for (std::size_t i = from; i < to; ++i)
            names += (i == from ? "\"" : ", \"") + Names[i] + "\"";
        return names;
    }

    const Os::FileService& Files;
    const TSecretMask& Secrets;
    std::vector<std::string> Names; // of the outputs, in order
    std::vector<std::unique_ptr<TGeneratedOutput>> Outputs;
    std::vector<std::string> MadeFolders;
};

// The output name of every template, each checked before anything is made: a link in the output
// folder could lead a name anywhere, or two names to one file, where one template would silently
// replace the other.
std::vector<std::string> CheckedTargets(const Os::FileService& files, const std::string& inputFolder,
                                        const std::string& outputFolder,
                                        const std::vector<std::string>& names) {
    std::vector<std::string> targets;
    targets.reserve(names.size());
    std::unordered_map<std::string, std::size_t> byKey; // the first template of each output file
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string input = files.NameInFolder(inputFolder, names[i]);
        if (const std::string fault = files.FileNameFault(names[i]); !fault.empty())
            throw Exception("Template \"" + input + "\" " + fault);
        const std::string& target = targets.emplace_back(files.NameInFolder(outputFolder, names[i]));
        if (!files.IsInsideFolder(target, outputFolder))
            throw Exception("Output file " + target + " leads outside the output folder " + outputFolder);
        // Reached through a link, the output folder would fill itself anew on every run.
        if (files.IsInsideFolder(input, outputFolder))
            throw Exception("Template file " + input + " lies inside output folder " + outputFolder);
        const std::string key = files.OutputFileKey(target);
        if (key.empty())
            continue;
        if (const auto [first, isNew] = byKey.try_emplace(key, i); !isNew)
            throw Exception("Output files " + targets[first->second] + " and " + target +
                            " are one file: templates " +
                            files.NameInFolder(inputFolder, names[first->second]) + " and " + input +
                            " cannot both be filled into it");
    }
    return targets;
}

} // namespace

void TTemplateEngine::GenerateFolder(const std::string& inputFolder, const std::string& outputFolder) {
    const Os::FileService& files = System.files;
    std::vector<std::string> names;
    std::string failedAt;
    if (const Os::ErrorCode code = files.ListFolderFiles(inputFolder, names, failedAt); code != 0)
        ThrowCannotOpen(files, RunConsole.Secrets(), failedAt, code);
    if (names.empty())
        throw Exception("Template folder " + inputFolder + " holds no file");
    const std::vector<std::string> targets = CheckedTargets(files, inputFolder, outputFolder, names);
    files.ReserveOpenFiles(true);

    TFolderOutputs outputs(files, RunConsole.Secrets());
    std::vector<TStrictFindings> found; // of the templates where -strict found something
    found.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string input = files.NameInFolder(inputFolder, names[i]);
        RunConsole.WriteProgressLine("Parsing input file \"" + input + "\" ...");
        std::optional<TStrictFindings> findings;
        if (Options.Strict)
            findings.emplace(StrictFindings(input));
        TGeneratedOutput& output = outputs.Add(targets[i], input);
        TExpansion expansion = TemplateExpansion(findings ? &*findings : nullptr);
        // A binary file is never cut short at its first NUL: it is no template, and fails the run.
        if (ExpandTemplate(input, output, expansion))
            throw Exception("File " + input + " holds a NUL byte: a binary file is no template");
        RunConsole.WriteProgressLine("Writing output file \"" + targets[i] + "\" ...");
        if (findings && findings->Count() != 0) {
            found.push_back(std::move(*findings)); // every template is checked, all findings reported
            continue;
        }
        output.Complete(expansion.Output().View());
        output.SetAside(); // a thousand outputs must not hold a thousand descriptors
    }
    if (!found.empty()) {
        std::vector<const TStrictFindings*> each;
        for (const TStrictFindings& findings : found)
            each.push_back(&findings);
        TStrictFindings::ReportAll(each, RunConsole);
    }
    outputs.CommitAll();
}
