// Splitting text into lines: CR LF, LF or CR ends a line and a NUL ends the content, whether the text
// is whole or arrives in pieces.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// Calls `onLine(line)` for each line of a file's content, in order. Line breaks are found with memchr,
// remembering the next CR and the next LF separately, so each byte is looked at about once. A handler
// that gives a bool stops the lines with false; the lines after the one it stopped at are given back.
template <class LineHandler> std::string_view ForEachLine(std::string_view content, LineHandler onLine) {
    if (content.empty())
        return {}; // also spares memchr an empty view's null pointer
    const char* const begin = content.data();
    const char* end = begin + content.size();
    if (const void* nul = std::memchr(begin, '\0', content.size()))
        end = static_cast<const char*>(nul);
    const auto next = [end](const char* from, char c) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    const char* nextCr = next(begin, '\r');
    const char* nextLf = next(begin, '\n');
    const char* at = begin;
    while (at < end) {
        if (nextCr < at)
            nextCr = next(at, '\r');
        if (nextLf < at)
            nextLf = next(at, '\n');
        const char* lineEnd = nextCr < nextLf ? nextCr : nextLf;
        const std::string_view line(at, static_cast<std::size_t>(lineEnd - at));
        at = lineEnd;
        if (at < end && *at == '\r')
            ++at;
        if (at < end && *at == '\n')
            ++at;
        if constexpr (std::is_same_v<std::invoke_result_t<LineHandler&, std::string_view>, bool>) {
            if (!onLine(line))
                return std::string_view(at, static_cast<std::size_t>(end - at));
        } else {
            onLine(line);
        }
    }
    return {};
}

// Gathers content that arrives in pieces into runs of whole lines, so that ForEachLine over each run in
// turn, then over the rest, gives the lines of the whole content. Whole lines are given where they lie
// in the piece; only a line cut by the piece's end is copied, to be finished by the next piece.
class TLineJoiner {
public:
    // Takes the next piece; calls `onRun(run)` for each run of lines it completes, none, one or two
    // (a view valid during the call).
    template <class RunHandler> void Add(std::string_view piece, RunHandler onRun);
    // True once a NUL has ended the content: Add has given all of it, later pieces count for nothing.
    bool Ended() const { return NulSeen; }
    // An unfinished last line, or nothing.
    std::string_view Rest() const { return Pending; }

private:
    // Cuts the content at a NUL, if the piece holds one.
    std::string_view BeforeNul(std::string_view piece);

    std::string Pending; // the start of a line that the next piece finishes
    bool SkipLf = false; // a run ended with CR, so an LF that starts the next piece belongs to it
    bool NulSeen = false;
};

template <class RunHandler> void TLineJoiner::Add(std::string_view piece, RunHandler onRun) {
    if (NulSeen)
        return;
    if (SkipLf && !piece.empty()) {
        if (piece.front() == '\n')
            piece.remove_prefix(1);
        SkipLf = false;
    }
    piece = BeforeNul(piece);
    if (NulSeen) { // the content ends here, an unfinished last line with it
        Pending.append(piece);
        if (!Pending.empty())
            onRun(std::string_view(Pending));
        Pending.clear();
        return;
    }
    std::size_t end = piece.size(); // after the piece's last line break
    while (end > 0 && piece[end - 1] != '\n' && piece[end - 1] != '\r')
        --end;
    if (end == 0) {
        Pending.append(piece);
        return;
    }
    std::string_view lines = piece.substr(0, end);
    SkipLf = piece[end - 1] == '\r' && end == piece.size();
    if (!Pending.empty()) {
        // The pending line ends at the first line break, a CR LF pair kept whole.
        std::size_t first = lines.find_first_of("\r\n");
        first += lines[first] == '\r' && first + 1 < lines.size() && lines[first + 1] == '\n' ? 2 : 1;
        Pending.append(lines.substr(0, first));
        onRun(std::string_view(Pending));
        lines.remove_prefix(first);
    }
    if (!lines.empty())
        onRun(lines);
    Pending.assign(piece.substr(end));
}
