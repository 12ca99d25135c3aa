// Which definitions and environment variables hold secrets: by the words of their names, and for a
// few names that hold a secret only sometimes, by the look of the value too.
#pragma once

#include <string_view>

// True when the key names a password, token, secret key, credential or the like. The key is split into
// words at every byte that is not an ASCII letter or digit and where a lower-case letter meets an
// upper-case one; letter case does not matter, and the digits at either end of a word are not part
// of it (`password2`). A key is secret when one of its words is a secret word or its plural
// (`secrets`), ends in one of the longer secret words (`PGPASSWORD`, `ADMINPWD`, `DBPASS`), or is one
// of the pairs such as `api key` and `connection string`.
bool IsSecretKey(std::string_view key);

// True when the definition holds a secret: its key is secret, or it names a login and the value looks
// like a token (`SONAR_LOGIN`), or its last word is `data`, `b64` or `base64` and the value is long
// base64 (`KUBECONFIG_DATA`).
bool IsSecretDefinition(std::string_view key, std::string_view value);

// True when the last word of an option's name is secret as a key's word is (`db-password`, `api-key`,
// not `password-file`).
bool IsSecretOptionName(std::string_view name);

// True for the variables that hold the shell's current and previous folder, `PWD` and `OLDPWD`: their
// word is a secret word, their value never is a password.
bool IsFolderVariable(std::string_view name);

// True when the environment variable NAME=VALUE holds a secret: it is a secret definition and no
// folder variable.
bool IsSecretVariable(std::string_view name, std::string_view value);
