// Definition-file content of any bytes: read in pieces it gives the same lines and the same judgement of
// its byte-order mark as read whole, every
// definition goes into an engine, duplicates are refused with the one message, and the stored values
// expand back.
#include "engine/ByteOrderMark.h"
#include "engine/DefinitionFile.h"
#include "engine/LineSplitting.h"
#include "tests/unit/EngineForTests.h"
#include "util/Exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The lines of the content read whole, and read in pieces whose sizes its own bytes choose.
void CheckPiecesGiveTheSameLines(std::string_view content) {
    std::vector<std::string> whole, pieces;
    ForEachLine(content, [&](std::string_view line) { whole.emplace_back(line); });
    TLineJoiner joiner;
    const auto onLine = [&](std::string_view line) { pieces.emplace_back(line); };
    for (std::size_t at = 0; at < content.size();) {
        const std::size_t size = 1 + static_cast<unsigned char>(content[at]) % 7;
        joiner.Add(content.substr(at, size), [&](std::string_view run) { ForEachLine(run, onLine); });
        at += size;
    }
    ForEachLine(joiner.Rest(), onLine);
    if (pieces != whole)
        std::abort();
}

// What the byte-order mark reader hands on, and whether it refuses, for pieces of `size(at)` bytes.
template <class PieceSize> std::pair<std::string, bool> ReadMark(std::string_view content, PieceSize size) {
    TByteOrderMarkReader reader(false);
    std::string passed;
    for (std::size_t at = 0; at < content.size();) {
        const std::size_t length = size(at);
        passed += reader.Add(content.substr(at, length));
        at += length;
    }
    passed += reader.Finish();
    return {passed, reader.Refused()};
}

void CheckPiecesGiveTheSameMark(std::string_view content) {
    const auto whole = ReadMark(content, [&](std::size_t) { return content.size(); });
    const auto pieces = ReadMark(content, [&](std::size_t at) {
        return 1 + static_cast<std::size_t>(static_cast<unsigned char>(content[at]) % 5);
    });
    // What is handed on is the content without its mark: none, a UTF-16 one (2 bytes) or a UTF-8 one (3).
    const std::size_t cut = content.size() - whole.first.size();
    if (pieces != whole || (!whole.second && (cut == 1 || cut > 3 || whole.first != content.substr(cut))))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    CheckPiecesGiveTheSameLines(content);
    CheckPiecesGiveTheSameMark(content);
    // The round trip is the key pass's: a value that holds a date placeholder is meant to come back dated.
    TTestEngine engine({.NoDate = true});
    // Each definition line as a definition file's loader reads it.
    ForEachLine(content, [&](std::string_view line) {
        ParseDefinitionLine(line, [&](std::string_view name, std::string_view value) {
            const std::string key = "p." + std::string(name);
            try {
                engine.AddDefinition(key, value);
            } catch (const Exception& failure) {
                if (failure.Message() != "Duplicate Key found: \"" + key + "\"")
                    std::abort();
                return;
            }
            if (name.find_first_of("{}") == std::string::npos && engine.ExpandText("${" + key + "}") != value)
                std::abort();
        });
    });
    return 0;
}
