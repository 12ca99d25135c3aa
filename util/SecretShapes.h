// Secrets known by their shape, whatever name they came under: what secret scanners recognise.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// A part of a text: the bytes [begin, end).
struct TTextRange {
    std::size_t begin;
    std::size_t end;
};

// Appends the parts of `text` that hold a secret by its shape: the password of a URL with
// credentials, a PEM private-key block, a token of a well-known form, the token after "Bearer", the
// password of a connection string. The text may hold several lines; a shape is found on any of them.
// The cost grows with the length of the text only.
void FindSecretShapes(std::string_view text, std::vector<TTextRange>& found);

// True when the whole text is one secret of a known shape (a token), not only a part of it (the
// password of a URL).
bool IsSecretByShape(std::string_view text);

// Follows the lines of a file that keeps a PEM private-key block on lines of its own, as a block pasted
// into a definition file does (with or without a "\" at the line ends): tells the lines that stand
// inside a block that an earlier line began, its END line included. The block ends early at a line
// that is no line of a block (neither base64 nor one of its headers), so a block left unfinished does
// not take the rest of the file.
class TPrivateKeyBlockLines {
public:
    // Takes the next line: true when it stands inside a block.
    bool Inside(std::string_view line);

private:
    bool Open = false;
};
