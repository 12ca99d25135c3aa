// Loading definition files: "name = value" lines filed under a prefix.
#include "engine/DefinitionFile.h"

#include "engine/FileMessages.h"
#include "engine/LineSplitting.h"
#include "engine/TextReader.h"
#include "engine/UTTemplateEngine.h"
#include "util/Exceptions.h"
#include "util/SecretKeys.h"
#include "util/SecretShapes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The line the end of the text stands on, counted from 1 as ForEachLine counts lines.
std::size_t LastLine(const std::vector<std::string>& blocks) {
    std::size_t line = 1;
    char previous = '\0';
    const auto count = [&](std::string_view bytes) {
        for (const char c : bytes) {
            if (c == '\n' ? previous != '\r' : c == '\r')
                ++line;
            previous = c;
        }
    };
    for (const std::string& block : blocks)
        count(block);
    return line;
}

} // namespace

TDefinitionFileText::TDefinitionFileText(const Os::FileService& files, const TSecretMask& secrets,
                                         const std::string& fileName) {
    TTextReader start(false);
    bool nulSeen = false;
    const auto take = [&](std::string_view bytes) {
        const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), '\0', bytes.size());
        nulSeen = nul != nullptr;
        Append(nulSeen
                   ? bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()))
                   : bytes);
        return !nulSeen && !start.Stopped();
    };
    const Os::ErrorCode code =
        files.ReadFileInPieces(fileName, [&](std::string_view piece) { return take(start.Add(piece)); });
    if (code != 0)
        ThrowCannotOpen(files, secrets, fileName, code);
    if (!nulSeen)
        take(start.Finish());
    start.ThrowIfFailed(fileName);
    if (nulSeen)
        throw Exception("File \"" + fileName + "\" holds a NUL byte in line " +
                        std::to_string(LastLine(Blocks)) +
                        ": Fillvar reads UTF-8, UTF-16 or ANSI text. Save the file as UTF-8 or ANSI");
}

void TDefinitionFileText::Append(std::string_view bytes) {
    if (bytes.empty())
        return;
    Bytes += bytes.size();
    const char* const end = bytes.data() + bytes.size();
    for (const char* at = bytes.data();;) {
        const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (lf == nullptr)
            break;
        ++LineFeeds; // memchr: lines are long enough for it to outrun a count byte by byte
        at = static_cast<const char*>(lf) + 1;
    }
    // Blocks double up to a mebibyte, so a small file takes little and a large one few blocks.
    constexpr std::size_t LargestBlock = 1 << 20;
    if (Blocks.empty() || Blocks.back().capacity() - Blocks.back().size() < bytes.size()) {
        const std::size_t last = Blocks.empty() ? 0 : Blocks.back().capacity();
        Blocks.emplace_back();
        Blocks.back().reserve(std::max(bytes.size(), std::min(LargestBlock, 2 * last)));
    }
    Blocks.back().append(bytes);
}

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
    const TDefinitionFileText text(System.files, RunConsole.Secrets(), fileName);
    // One line a definition at most, whose key gains the prefix and a dot: room for them all up front
    // spares the store its regrowth.
    const std::size_t lines = text.LinesAtMost();
    Definitions.Reserve(lines, text.Size() + lines * (prefix.size() + 1));

    // Each key is prepared a few definitions before it is added, in the same order; see TDefinitionKey.
    // The value is copied, since a line that two blocks share is gone once the next line is read.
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
    text.ForEachLine([&](std::string_view line) {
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
