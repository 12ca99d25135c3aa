#include "util/SecretShapes.h"

#include "util/SecretKeys.h"
#include "util/TextRoutines.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

bool IsAlnum(char c) {
    return IsAsciiAlnum(c);
}
bool IsUpperOrDigit(char c) {
    return IsAsciiUpper(c) || IsAsciiDigit(c);
}
bool IsAlnumOrUnderscore(char c) {
    return IsAlnum(c) || c == '_';
}
bool IsAlnumOrDash(char c) {
    return IsAlnum(c) || c == '-';
}
// The alphabet of base64url, which tokens and the parts of a JSON Web Token are written in.
bool IsBase64Url(char c) {
    return IsAlnum(c) || c == '-' || c == '_';
}
// What a token after "Bearer" is written in (RFC 6750).
bool IsBearerByte(char c) {
    return IsBase64Url(c) || c == '.' || c == '~' || c == '+' || c == '/' || c == '=';
}
bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The end of the run of bytes that `in` accepts from `at` on.
std::size_t RunEnd(std::string_view text, std::size_t at, bool (*in)(char)) {
    while (at < text.size() && in(text[at]))
        ++at;
    return at;
}

// A token form: a fixed head, then a body of `minBody` to `maxBody` bytes of one alphabet.
struct TokenForm {
    std::string_view head;
    bool (*body)(char);
    std::size_t minBody;
    std::size_t maxBody;
};
constexpr std::size_t Unbounded = std::string_view::npos;
constexpr std::array<TokenForm, 22> TokenForms = {{
    {"ghp_", IsAlnum, 30, Unbounded}, // GitHub personal access token
    {"gho_", IsAlnum, 30, Unbounded}, // GitHub OAuth token
    {"ghs_", IsAlnum, 30, Unbounded}, // GitHub app server token
    {"ghu_", IsAlnum, 30, Unbounded}, // GitHub app user token
    {"ghr_", IsAlnum, 30, Unbounded}, // GitHub refresh token
    {"github_pat_", IsAlnumOrUnderscore, 22, Unbounded},
    {"glpat-", IsBase64Url, 20, Unbounded},  // GitLab personal access token
    {"glrt-", IsBase64Url, 20, Unbounded},   // GitLab runner token
    {"xoxa-", IsAlnumOrDash, 10, Unbounded}, // Slack tokens
    {"xoxb-", IsAlnumOrDash, 10, Unbounded},
    {"xoxp-", IsAlnumOrDash, 10, Unbounded},
    {"xoxr-", IsAlnumOrDash, 10, Unbounded},
    {"xoxs-", IsAlnumOrDash, 10, Unbounded},
    {"AKIA", IsUpperOrDigit, 16, 16},     // AWS access key id
    {"ASIA", IsUpperOrDigit, 16, 16},     // AWS temporary access key id
    {"sk_live_", IsAlnum, 16, Unbounded}, // Stripe secret key
    {"rk_live_", IsAlnum, 16, Unbounded}, // Stripe restricted key
    {"npm_", IsAlnum, 36, Unbounded},     // npm access token
    {"hf_", IsAlnum, 30, Unbounded},      // Hugging Face access token
    {"squ_", IsAlnum, 40, Unbounded},     // SonarQube user token
    {"sqp_", IsAlnum, 40, Unbounded},     // SonarQube project analysis token
    {"sqa_", IsAlnum, 40, Unbounded},     // SonarQube global analysis token
}};

// The bytes a token begins with, JSON Web Tokens' "e" among them: a token is looked for only there.
constexpr std::array<bool, 256> TokenInitials = [] {
    std::array<bool, 256> initials{};
    for (const TokenForm& form : TokenForms)
        initials[static_cast<unsigned char>(form.head.front())] = true;
    initials['e'] = true;
    return initials;
}();

// The end of a token of a well-known form that begins at `at`, or 0.
std::size_t KnownTokenEnd(std::string_view text, std::size_t at) {
    for (const TokenForm& form : TokenForms) {
        if (form.head.front() != text[at] || text.compare(at, form.head.size(), form.head) != 0)
            continue;
        const std::size_t bodyBegin = at + form.head.size();
        const std::size_t end = RunEnd(text, bodyBegin, form.body);
        if (end - bodyBegin >= form.minBody && end - bodyBegin <= form.maxBody)
            return end;
    }
    return 0;
}

// The end of a JSON Web Token that begins at `at` ("eyJ" header "." "eyJ" payload "." signature), or 0.
std::size_t JsonWebTokenEnd(std::string_view text, std::size_t at) {
    std::size_t end = at;
    for (int part = 0; part < 2; ++part) {
        if (text.compare(end, 3, "eyJ") != 0)
            return 0;
        end = RunEnd(text, end + 3, IsBase64Url);
        if (end >= text.size() || text[end] != '.')
            return 0;
        ++end;
    }
    return RunEnd(text, end, IsBase64Url);
}

void FindTokens(std::string_view text, std::vector<TTextRange>& found) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // A token begins a word.
        if (!TokenInitials[static_cast<unsigned char>(c)] || (at > 0 && IsAlnum(text[at - 1])))
            continue;
        const std::size_t end = c == 'e' ? JsonWebTokenEnd(text, at) : KnownTokenEnd(text, at);
        if (end != 0) {
            found.push_back({at, end});
            at = end - 1;
        }
    }
}

// What the credentials after "Basic" are written in.
bool IsBase64Byte(char c) {
    return IsAlnum(c) || c == '+' || c == '/' || c == '=';
}

// True when "Authorization" stands before `at`, with ":" or "=" and blanks or quotes between
// (`Authorization: Basic`, `"Authorization": "Basic`).
bool FollowsAuthorization(std::string_view text, std::size_t at) {
    constexpr std::string_view Header = "authorization";
    bool separated = false;
    while (at > 0 && (IsBlank(text[at - 1]) || text[at - 1] == '"' || text[at - 1] == '\'' ||
                      text[at - 1] == ':' || text[at - 1] == '=')) {
        separated = separated || text[at - 1] == ':' || text[at - 1] == '=';
        --at;
    }
    return separated && at >= Header.size() &&
           StartsWithIgnoringCase(text.substr(at - Header.size()), Header);
}

// An authorization scheme and what its credentials look like. "Bearer" stands alone often enough; the
// word "Basic" does so in prose too, and counts only after "Authorization".
struct AuthorizationScheme {
    std::string_view word; // in lower case
    bool (*credentials)(char);
    std::size_t minLength;
    bool afterHeaderOnly;
};
constexpr std::array<AuthorizationScheme, 2> AuthorizationSchemes = {{
    {"bearer", IsBearerByte, 8, false}, // 8 bytes or more, so that prose such as "Bearer tokens" stays
    {"basic", IsBase64Byte, 4, true},
}};

// "Bearer <token>" and "Authorization: Basic <base64>": the credentials.
void FindAuthorizationCredentials(std::string_view text, std::vector<TTextRange>& found) {
    for (std::size_t at = text.find_first_of("Bb"); at != std::string_view::npos;
         at = text.find_first_of("Bb", at + 1)) {
        if (at > 0 && IsAsciiLetter(text[at - 1]))
            continue;
        for (const AuthorizationScheme& scheme : AuthorizationSchemes) {
            const std::size_t wordEnd = at + scheme.word.size();
            if (wordEnd >= text.size() || !IsBlank(text[wordEnd]) ||
                !StartsWithIgnoringCase(text.substr(at), scheme.word) ||
                (scheme.afterHeaderOnly && !FollowsAuthorization(text, at)))
                continue;
            const std::size_t begin = RunEnd(text, wordEnd, IsBlank);
            const std::size_t end = RunEnd(text, begin, scheme.credentials);
            if (end - begin >= scheme.minLength)
                found.push_back({begin, end});
            at = end - 1;
            break;
        }
    }
}

// Ends the authority of a URL, or the text a URL is written in.
bool EndsUrlText(char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\'' || c == '<' || c == '>';
}

// scheme://user:password@host: the password, which may hold "@" and "/" where it was not encoded. The
// user part ends at the first ":"; the password at the last "@" before the path that follows the host.
void FindUrlPasswords(std::string_view text, std::vector<TTextRange>& found) {
    for (std::size_t marker = text.find("://"); marker != std::string_view::npos;
         marker = text.find("://", marker + 3)) {
        const std::size_t begin = marker + 3;
        std::size_t textEnd = begin;
        while (textEnd < text.size() && !EndsUrlText(text[textEnd]))
            ++textEnd;
        const std::string_view url = text.substr(begin, textEnd - begin);
        const std::size_t firstAt = url.find('@');
        if (firstAt == std::string_view::npos)
            continue;
        const std::size_t hostEnd = std::min(url.find_first_of("/?#", firstAt), url.size());
        const std::size_t lastAt = url.rfind('@', hostEnd - 1);
        const std::size_t colon = url.find(':');
        if (colon >= lastAt || url.find_first_of("/?#") < colon)
            continue;
        if (lastAt > colon + 1)
            found.push_back({begin + colon + 1, begin + lastAt});
    }
}

// -----BEGIN <label> PRIVATE KEY----- to the END line's closing "-----", or to the end of the text
// where that is missing: every line of the block.
void FindPrivateKeyBlocks(std::string_view text, std::vector<TTextRange>& found) {
    constexpr std::string_view Begin = "-----BEGIN ";
    constexpr std::string_view End = "-----END ";
    constexpr std::string_view Dashes = "-----";
    for (std::size_t at = text.find(Begin); at != std::string_view::npos; at = text.find(Begin, at + 1)) {
        const std::size_t labelEnd = text.find(Dashes, at + Begin.size());
        const std::size_t lineEnd = text.find_first_of("\r\n", at);
        if (labelEnd == std::string_view::npos || labelEnd > lineEnd ||
            text.substr(at, labelEnd - at).find("PRIVATE KEY") == std::string_view::npos)
            continue;
        std::size_t end = text.size();
        if (const std::size_t endLine = text.find(End, labelEnd); endLine != std::string_view::npos)
            if (const std::size_t close = text.find(Dashes, endLine + End.size());
                close != std::string_view::npos)
                end = close + Dashes.size();
        found.push_back({at, end});
        at = end - 1;
    }
}

// True when `key` is one of `keys`, letters compared without regard to case.
template <std::size_t Count>
bool IsOneOf(std::string_view key, const std::array<std::string_view, Count>& keys) {
    for (std::string_view candidate : keys)
        if (key.size() == candidate.size() && StartsWithIgnoringCase(key, candidate))
            return true;
    return false;
}

// The keys whose value is a password in the query of a URL (jdbc:...?user=app&password=...).
constexpr std::array<std::string_view, 3> QueryPasswordKeys = {"password", "passwd", "pwd"};
// The keys whose value is a password in a connection string, whatever the string is stored under.
constexpr std::array<std::string_view, 5> ConnectionStringKeys = {"password", "pwd", "passwd", "accountkey",
                                                                  "sharedaccesskey"};

// The key of a key=value pair, found back from its "=".
struct PairKey {
    std::size_t begin;     // of the letters that end the key
    std::size_t nameBegin; // of the name that ends the key: letters, digits, "_", "-" and "."
    std::size_t end;       // the blanks before "=" left out
    bool touchesEquals;    // no blank between the key and "="
};

bool IsNameByte(char c) {
    return IsAlnum(c) || c == '_' || c == '-' || c == '.';
}

PairKey KeyBefore(std::string_view text, std::size_t equals) {
    std::size_t end = equals;
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && IsAsciiLetter(text[begin - 1]))
        --begin;
    std::size_t nameBegin = end;
    while (nameBegin > 0 && IsNameByte(text[nameBegin - 1]))
        --nameBegin;
    return PairKey{begin, nameBegin, end, end == equals};
}

// The first byte at or after `at` that is no blank.
std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    return RunEnd(text, at, IsBlank);
}

// ?password=<value> and &password=<value>: the value, up to the next "&", "#" or the end of the URL.
std::optional<TTextRange> QueryPassword(std::string_view text, const PairKey& key, std::size_t equals) {
    if (!key.touchesEquals || key.begin == 0 || (text[key.begin - 1] != '?' && text[key.begin - 1] != '&') ||
        !IsOneOf(text.substr(key.begin, key.end - key.begin), QueryPasswordKeys))
        return std::nullopt;
    std::size_t end = equals + 1;
    while (end < text.size() && text[end] != '&' && text[end] != '#' && !EndsUrlText(text[end]))
        ++end;
    return TTextRange{equals + 1, end};
}

// --password=<value>, and any option whose name's last word is secret (--db-password, --api-key): the
// value, to the next blank or quote, or the quoted text. A placeholder (${...}) is shown as it stands.
std::optional<TTextRange> OptionPassword(std::string_view text, const PairKey& key, std::size_t equals) {
    const std::string_view name = text.substr(key.nameBegin, key.end - key.nameBegin);
    if (!key.touchesEquals || name.size() < 3 || !name.starts_with("--") || !IsAlnum(name[2]) ||
        !IsSecretOptionName(name.substr(2)) || text.compare(equals + 1, 2, "${") == 0)
        return std::nullopt;
    std::size_t begin = equals + 1;
    const char open = begin < text.size() ? text[begin] : '\0';
    if (open == '"' || open == '\'') {
        const std::size_t close = text.find(open, begin + 1);
        if (close != std::string_view::npos)
            return TTextRange{begin + 1, close};
        ++begin;
    }
    std::size_t end = begin;
    while (end < text.size() && !IsBlank(text[end]) && !IsLineBreak(text[end]) && text[end] != '"' &&
           text[end] != '\'')
        ++end;
    return TTextRange{begin, end};
}

// Password=<value>; and Pwd=<value>; in a list of key=value pairs separated by ";" (the pair must touch
// a ";", so a lone PWD=/home in a shell line stays). A value may be quoted with " or ', or put in {}.
std::optional<TTextRange> ConnectionStringPassword(std::string_view text, const PairKey& key,
                                                   std::size_t equals) {
    if ((key.begin > 0 && (IsAsciiDigit(text[key.begin - 1]) || text[key.begin - 1] == '_')) ||
        !IsOneOf(text.substr(key.begin, key.end - key.begin), ConnectionStringKeys))
        return std::nullopt;
    std::size_t before = key.begin;
    while (before > 0 && IsBlank(text[before - 1]))
        --before;
    const bool afterSemicolon = before > 0 && text[before - 1] == ';';

    std::size_t valueBegin = SkipBlanks(text, equals + 1);
    std::size_t valueEnd = valueBegin;
    std::size_t pairEnd = valueBegin;
    const char open = valueBegin < text.size() ? text[valueBegin] : '\0';
    if (open == '"' || open == '\'' || open == '{') {
        const std::size_t close = text.find(open == '{' ? '}' : open, valueBegin + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        ++valueBegin;
        valueEnd = close;
        pairEnd = close + 1;
    } else {
        while (valueEnd < text.size() && text[valueEnd] != ';' && text[valueEnd] != '"' &&
               !IsLineBreak(text[valueEnd]))
            ++valueEnd;
        pairEnd = valueEnd;
    }
    pairEnd = SkipBlanks(text, pairEnd);
    const bool beforeSemicolon = pairEnd < text.size() && text[pairEnd] == ';';
    if (!afterSemicolon && !beforeSemicolon)
        return std::nullopt;
    return TTextRange{valueBegin, valueEnd};
}

// The value of a key=value pair whose key names a password where it stands: in the query of a URL, in
// an option of a command line or in a connection string. One walk over the "=" of the text finds all.
void FindPairPasswords(std::string_view text, std::vector<TTextRange>& found) {
    for (std::size_t equals = text.find('='); equals != std::string_view::npos;
         equals = text.find('=', equals + 1)) {
        const PairKey key = KeyBefore(text, equals);
        std::optional<TTextRange> value = QueryPassword(text, key, equals);
        if (!value)
            value = OptionPassword(text, key, equals);
        if (!value)
            value = ConnectionStringPassword(text, key, equals);
        if (!value || value->end == value->begin)
            continue;
        found.push_back(*value);
        equals = value->end - 1; // what the value holds is hidden with it
    }
}

// The shapes, each with the finder of its places in a text.
struct SecretShape {
    std::string_view name;
    void (*find)(std::string_view text, std::vector<TTextRange>& found);
};
constexpr std::array<SecretShape, 5> SecretShapes = {{
    {"the password of a URL with credentials", FindUrlPasswords},
    {"a PEM private-key block", FindPrivateKeyBlocks},
    {"a token of a well-known form", FindTokens},
    {"the credentials after Bearer, or after Basic in an Authorization header", FindAuthorizationCredentials},
    {"the password in the query of a URL, an option or a connection string", FindPairPasswords},
}};

} // namespace

void FindSecretShapes(std::string_view text, std::vector<TTextRange>& found) {
    for (const SecretShape& shape : SecretShapes)
        shape.find(text, found);
}

namespace {
// A line of base64, or a header of an encrypted key ("Proc-Type: 4,ENCRYPTED", "DEK-Info: ..."), with
// blanks and a "\" at its end left out.
bool IsKeyBlockBodyLine(std::string_view line) {
    line = TrimBlanks(line);
    if (line.ends_with('\\'))
        line = TrimBlanks(line.substr(0, line.size() - 1));
    return line.starts_with("Proc-Type:") || line.starts_with("DEK-Info:") ||
           RunEnd(line, 0, IsBase64Byte) == line.size();
}
} // namespace

bool TPrivateKeyBlockLines::Inside(std::string_view line) {
    constexpr std::string_view End = "-----END ";
    if (Open) {
        if (line.find(End) != std::string_view::npos) {
            Open = false;
            return true;
        }
        Open = IsKeyBlockBodyLine(line);
        if (Open)
            return true;
    }
    // A block that runs to the end of the line without its END line goes on in the lines that follow.
    std::vector<TTextRange> blocks;
    FindPrivateKeyBlocks(line, blocks);
    Open = !blocks.empty() && line.find(End, blocks.back().begin) == std::string_view::npos;
    return false;
}

bool IsSecretByShape(std::string_view text) {
    std::vector<TTextRange> found;
    FindSecretShapes(text, found);
    return found.size() == 1 && found.front().begin == 0 && found.front().end == text.size();
}
