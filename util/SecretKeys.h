// Which definitions and environment variables hold secrets, by the words of their names.
#pragma once

#include <string_view>

// True when the key names a password, token, secret key, credential or the like. The key is split into
// words at every byte that is not an ASCII letter or digit and where a lower-case letter meets an
// upper-case one; letter case does not matter. A key is secret when one of its words is a secret word,
// ends in one of the longer secret words (`PGPASSWORD`, `ADMINPWD`, `DBPASS`), or is one of the pairs
// such as `api key` and `connection string`.
bool IsSecretKey(std::string_view key);

// True for the variables that hold the shell's current and previous folder, `PWD` and `OLDPWD`: their
// word is a secret word, their value never is a password.
bool IsFolderVariable(std::string_view name);

// True when the environment variable of this name holds a secret: its name is a secret key and not a
// folder variable.
bool IsSecretVariable(std::string_view name);
