#include "engine/DefinitionStore.h"

#include "engine/SecretKeys.h"
#include "os/OsServices.h"

bool TDefinitionStore::Add(const std::string& key, const std::string& value) {
    const auto [where, inserted] = Index.emplace(Os::FoldedKey(key), Keys.size());
    if (!inserted)
        return false;
    ExactIndex.emplace(key, Keys.size());
    Keys.push_back(key);
    Values.push_back(value);
    Secrets.push_back(!value.empty() && IsSecretKey(key) ? 1 : 0);
    return true;
}

std::ptrdiff_t TDefinitionStore::Find(std::string_view key) const {
    if (Keys.empty())
        return -1;
    if (const auto exact = ExactIndex.find(key); exact != ExactIndex.end())
        return static_cast<std::ptrdiff_t>(exact->second);
    const auto found = Index.find(Os::FoldedKey(key));
    return found == Index.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
}
