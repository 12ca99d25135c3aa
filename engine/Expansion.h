// One expansion: texts or template lines in, their key and date placeholders replaced, the result
// appended to one output buffer. The passes keep their shared state here, so each takes only its text.
#pragma once

#include "dates/DatePass.h"
#include "engine/DefinitionStore.h"
#include "engine/PieceBuffer.h"
#include "engine/StrictCheck.h"
#include "util/SecretMask.h"

#include <cstddef>
#include <string>
#include <string_view>

class TExpansion {
public:
    // How the key pass treats secret values.
    struct SecretHandling {
        bool mask = false;    // insert "********" for a non-empty secret value
        bool* used = nullptr; // set when a secret value was inserted
        // Learns each default that stands for a secret key's value, so the console hides it as it hides
        // the definitions' secret values.
        TSecretMask* defaults = nullptr;
    };

    // Keys are looked up in `definitions`; a default ("${key:-text}") is taken for a key of one of the
    // `prefixes`; date placeholders are written with `dates`, or left as they stand when it is null;
    // `findings`, when given, hears of what "-strict" refuses. All four must outlive the expansion. The
    // output starts with room for `capacity` bytes.
    TExpansion(const TDefinitionStore& definitions, const TLoadedPrefixes& prefixes,
               const TDateContext* dates, SecretHandling secrets, TStrictFindings* findings,
               std::size_t capacity = 256)
        : Definitions(definitions), Prefixes(prefixes), Dates(dates), Secrets(secrets), Findings(findings),
          Out(capacity) {}

    // Appends the expansion of `text`.
    void Text(std::string_view text);
    // Appends the expansion of each line of `lines` (whole lines), each followed by `lineEnd`, until the
    // output holds `bound` bytes or more; gives back the lines not yet expanded, for after the output
    // has been written out. So a run of lines with long values never gathers more than one line
    // beyond the bound.
    std::string_view Lines(std::string_view lines, std::string_view lineEnd,
                           std::size_t bound = static_cast<std::size_t>(-1));

    // What the expansion appended, for the caller to write out and clear.
    TPieceBuffer& Output() { return Out; }
    // True when the expansion tells "-strict" findings what it meets.
    bool GathersFindings() const { return Findings != nullptr; }
    // Has "-strict", when it gathers findings, count columns with `columnsBefore` (see
    // TStrictFindings::CountColumnsWith).
    void CountColumnsWith(std::size_t (*columnsBefore)(std::string_view)) {
        if (Findings != nullptr)
            Findings->CountColumnsWith(columnsBefore);
    }

private:
    // Appends the expansion of `text`, which lies in the input the "$" search runs through.
    void Expand(std::string_view text);
    // The key pass of Expand.
    void ExpandKeys(std::string_view text);
    // Replaces the placeholder from `dollar` to `close` with `valueOf()` (masked when asked), after the
    // text of the line from `copied`; `copied` moves on to after the placeholder. `begin` is the line's
    // start.
    template <class ValueOf>
    void Fill(const char* begin, const char* dollar, const char* close, const char*& copied, ValueOf valueOf,
              bool secret);
    // Fills a placeholder whose text is no key and holds a ":", when it holds a ":-": with the value of
    // the key before the first one when that is defined and not empty, else with the default after it,
    // exactly as written, when the key's prefix is loaded; a key that is ambiguous is reported. The
    // default of a secret key is a secret, wherever the placeholder stands. False
    // when the placeholder is left as it stands. Kept out of the key pass's loop, which it would slow
    // down for placeholders without a default.
    [[gnu::noinline]] bool FillDefault(const char* begin, const char* dollar, const char* close,
                                       const char*& copied);
    // A placeholder of a key that environment variables of different values give: a finding of
    // "-strict", else a failure of the run that names the `variables`.
    void AmbiguousKey(std::string_view placeholder, std::size_t position, std::string_view variables);
    // The date pass over the output from `start` on, which the key pass wrote.
    void ExpandDates(std::size_t start);

    const TDefinitionStore& Definitions;
    const TLoadedPrefixes& Prefixes;
    const TDateContext* Dates;
    SecretHandling Secrets;
    TStrictFindings* Findings;
    TPieceBuffer Out;
    // One search for "$" runs through the whole input of Text or Lines: `Dollar` is the first "$" not
    // yet passed, or `InputEnd` when there is none.
    const char* Dollar = nullptr;
    const char* InputEnd = nullptr;
    std::string Keyed; // a text after the key pass, for the date pass
    std::string Dated; // the same after the date pass
};
