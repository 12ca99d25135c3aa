// Definition-file content of any bytes: every definition goes into an engine, duplicates are refused
// with the one message, and the stored values expand back.
#include "engine/DefinitionFile.h"
#include "engine/UTTemplateEngine.h"
#include "util/Exceptions.h"
#include "util/RunFlags.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The round trip is the key pass's: a value that holds a date placeholder is meant to come back dated.
    NoDateMode = true;
    const std::string content(reinterpret_cast<const char*>(data), size);
    TTemplateEngine engine;
    ForEachDefinition(content, [&](std::string_view name, std::string_view value) {
        if (value.size() > MaxDefinitionValueLength)
            std::abort();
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
    return 0;
}
