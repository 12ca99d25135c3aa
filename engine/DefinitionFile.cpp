// Loading definition files: "name = value" lines filed under a prefix.
#include "engine/DefinitionFile.h"

#include "engine/FileMessages.h"
#include "engine/LineSplitting.h"
#include "engine/UTTemplateEngine.h"
#include "os/Services.h"
#include "util/Exceptions.h"
#include "util/SecretKeys.h"
#include "util/SecretShapes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct FileSize {
    std::size_t lines = 0;
    std::size_t bytes = 0;
};

// A regular file is read once ahead, cheaply from the system's cache, to count its lines: room for
// them all up front spares the store its regrowth. A pipe can be read only once and is not measured.
FileSize MeasureFile(const Os::FileService& files, const TSecretMask& secrets, const std::string& fileName) {
    FileSize size;
    if (!files.IsRegularFile(fileName))
        return size;
    const Os::ErrorCode code = files.ReadFileInPieces(fileName, [&size](std::string_view piece) {
        const char* const end = piece.data() + piece.size();
        for (const char* at = piece.data(); at < end; ++size.lines) {
            at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            if (at == nullptr)
                break;
            ++at;
        }
        size.bytes += piece.size();
        return true;
    });
    if (code != 0)
        ThrowCannotOpen(files, secrets, fileName, code);
    return size;
}

} // namespace

void TTemplateEngine::HideKeyBlockLine(std::string_view line) {
    std::string_view content = TrimBlanks(line);
    if (content.starts_with("-----") || content.find(':') != std::string_view::npos)
        return; // the END line and the headers of an encrypted key, which hide nothing
    if (content.ends_with('\\'))
        content = TrimBlanks(content.substr(0, content.size() - 1));
    RunConsole.Secrets().Add(content);
    // Its base64 without the "=" padding: what a key made of it holds.
    RunConsole.Secrets().Add(TrimBlanks(content.substr(0, content.find('='))));
}

void TTemplateEngine::LoadDefinitionFile(const std::string& prefix, const std::string& fileName) {
    if (!System.files.IsExistingFile(fileName))
        throw Exception("File " + fileName + " does not exist!");
    LoadedPrefixes.Add(prefix);
    // One line a definition at most, whose key gains the prefix and a dot.
    const FileSize size = MeasureFile(System.files, RunConsole.Secrets(), fileName);
    Definitions.Reserve(size.lines + 1, size.bytes + (size.lines + 1) * (prefix.size() + 1));

    // Each key is prepared a few definitions before it is added, in the same order; see TDefinitionKey.
    // The value is copied, since the line it came from is gone once the next piece of the file is read.
    struct Pending {
        TDefinitionKey key;
        std::string value;
        bool secret = false;
    };
    constexpr std::size_t Ahead = 8;
    std::array<Pending, Ahead> pending;
    std::size_t prepared = 0;
    const auto add = [this](const Pending& definition) {
        AddDefinition(definition.key, definition.value,
                      definition.secret || IsSecretDefinition(definition.key.text, definition.value));
    };
    TPrivateKeyBlockLines keyBlock;
    ForEachFileLine(System.files, RunConsole.Secrets(), fileName, [&](std::string_view line) {
        // A private key pasted on lines of its own: a line of it holding "=" (its last base64 line) is
        // a definition whose key is part of the secret.
        const bool inKeyBlock = keyBlock.Inside(line);
        if (inKeyBlock)
            HideKeyBlockLine(line);
        ParseDefinitionLine(line, [&](std::string_view name, std::string_view value) {
            Pending& next = pending[prepared % Ahead];
            if (prepared >= Ahead)
                add(next);
            std::string key;
            key.reserve(prefix.size() + 1 + name.size());
            key.append(prefix).append(".").append(name);
            next.key = Definitions.PrepareKey(std::move(key));
            next.value.assign(value);
            next.secret = inKeyBlock;
            ++prepared;
        });
    });
    for (std::size_t at = prepared - std::min(prepared, Ahead); at < prepared; ++at)
        add(pending[at % Ahead]);
}
