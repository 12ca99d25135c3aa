#include "util/SecretKeys.h"

#include <gtest/gtest.h>

#include <string>

TEST(SecretKeys, KeysAreSecretByTheirWords) {
    const char* const secret[] = {
        // The keys a user expects to be secret.
        "db.password", "db.pass", "smtp.pw", "env.db_pwd", "app.passphrase", "api.key", "app.signing_key",
        "aws.secret_access_key", "env.github_token", "app.githubToken", "client.secret",
        // Every secret word, in any letter case, wherever it stands.
        "x.PASSWD", "x.PASSword", "Token.x", "x.credential", "x.Credentials", "x.apikey", "x.PrivateKey",
        "x.private-key", "GITHUB_PAT", "DEPLOY_CRED", "x.creds", "NPM_AUTH", "DOCKER_AUTH_CONFIG",
        "AUTH_HEADER", "SENTRY_DSN", "SLACK_WEBHOOK_URL", "x.cookie", "JWT", "x.bearer", "CONNSTR",
        "x.ConnectionString",
        // "key" after each word that makes it a secret key, also across the prefix's period.
        "x.api_key", "private.key", "x.secretKey", "x.signing key", "x.access_key", "x.encryption_key",
        "x.master_key", "x.ssh_key", "SESSION_KEY", "DEPLOY_KEY", "CLIENT_KEY", "LICENSE_KEY", "ACCOUNT_KEY",
        "STORAGE_KEY", "HMAC_KEY", "AUTH_KEY", "APP_KEY", "GPG_KEY", "PGP_KEY",
        // "string" after "connection".
        "CONNECTION_STRING", "CONN_STR", "db.connection.string",
        // Names run together that end in a secret word.
        "PGPASSWORD", "SQLPASSWORD", "SQLCMDPASSWORD", "MYSQLPASSWD", "KEYPASSPHRASE", "CLIENTSECRET",
        "GITHUBTOKEN", "AWSCREDENTIALS", "OPENAIAPIKEY", "AWSSECRETKEY", "ADMINPWD", "MYSQLPWD", "DBPASS",
        "rootpass", "x.oldpwd",
        // Words end where a lower-case letter meets an upper-case one, and at every other byte.
        "dbPassword", "MyAPIKey", "x.api__key", "x.pass\xc3\xa9",
        // A number at either end of a word, and plurals.
        "DB_PASSWORD2", "password1", "SMTP_PASS2", "pwd1", "apiKey2", "refresh_token2", "admin_pw2", "x.2pw",
        "SECRETS", "APP_SECRETS", "API_KEYS", "tokens", "passwords", "REFRESH_TOKENS", "x.passwords",
        "x.tokens", "GITHUBTOKENS", "x.cookies", "x.license_keys", "SECRETKEY",
        // Salts and licences.
        "ENCRYPTION_SALT", "encryption.salt", "x.salts", "LICENSE_CODE", "license.code", "LICENCE_KEY",
        "licenceCode", "LICENSEKEY", "MYAPPLICENSEKEY"};
    for (const char* key : secret)
        EXPECT_TRUE(IsSecretKey(key)) << key;

    const char* const notSecret[] = {
        "tokenizer.mode", "compass.heading", "bypass.cache", "keyboard.layout", "monkey.name",
        "passenger.count", "sort.key", "primary.key", "db.host", "author", "AUTHOR_NAME", "BYPASS", "COMPASS",
        "ENCOMPASS", "SURPASS", "x.trespass", "SSH_ASKPASS", "PATH", "PATTERN", "x.credit", "x.connection",
        "x.string", "CONNECTION_TIMEOUT", "HOSTNAME", "x.pwdir",
        // A secret word must be a whole word or end one, and "key" must follow its qualifier directly.
        "x.private", "x.key_api", "x.api.id.key", "x.monkey", "", ".",
        // Words that begin like secret words, numbers, and names whose value decides.
        "KEYBOARD_LAYOUT", "TOKENIZER_MODE", "PASSAGE_COUNT", "LOGIN_SHELL", "x.passes", "x.pws", "x.2",
        "BUILD_2", "x.license", "x.code", "LICENSE_FILE", "AUTH0_DOMAIN", "SALTSTACK", "KUBECONFIG_DATA",
        "x.b64", "x.login"};
    for (const char* key : notSecret)
        EXPECT_FALSE(IsSecretKey(key)) << key;
}

// PWD and OLDPWD hold folders; any other variable is secret by its name as a key is.
TEST(SecretKeys, EnvironmentVariablesAreSecretByTheirNamesExceptTheFolders) {
    const struct {
        const char* name;
        bool secret;
    } cases[] = {{"PWD", false},       {"OLDPWD", false},   {"pwd", false},     {"DB_PWD", true},
                 {"PGPASSWORD", true}, {"ADMINPWD", true},  {"OLDPWD_X", true}, {"HOME", false},
                 {"SITE_ROOT", false}, {"API_TOKEN", true}, {"XPWD", true},     {"", false}};
    for (const auto& [name, secret] : cases)
        EXPECT_EQ(IsSecretVariable(name, "value"), secret) << name;
}

// A login or a name for encoded data is secret when its value looks like a token or long base64; the
// values that only resemble them, commit ids, UUIDs, versions, hosts and folders, are not.
TEST(SecretKeys, SomeNamesAreSecretByTheirValue) {
    const std::string base64 = "YXBpVmVyc2lvbjogdjEKY2x1c3RlcnM6Ci0gY2x1c3RlcjoKICAgIHNlcnZlcjogaHR0cHM6Ly9r";
    const std::string commitId = "9fceb02d0ae598e95dc970b74767f19372d61af8";
    const struct {
        const char* key;
        std::string value;
        bool secret;
    } cases[] = {
        {"SONAR_LOGIN", commitId, true},
        {"sonar.login", "sqa_Xy12ab34CD56ef78GH90ij12KL34mn56OP78qr90", true},
        {"x.login2", "a1b2c3d4e5f6g7h8i9j0", true},
        {"SONAR_LOGIN", "ci-bot", false},
        {"SONAR_LOGIN", "ci.bot@example.com", false},
        {"SONAR_LOGIN", "a1b2c3d4e5f6g7h8i9j", false}, // 19 bytes
        {"SONAR_LOGIN", "abcdefghijklmnopqrstuvwxyz", false},
        {"LOGIN_ID", "123e4567-e89b-12d3-a456-426614174000", false},
        {"LOGIN_SHELL", "/bin/bash", false},
        {"LOGIN_HOST", "build-agent-01.example.com", false},
        {"KUBECONFIG_DATA", base64, true},
        {"kubeconfig.data", base64 + "==", true},
        {"kubeconfigData", base64.substr(0, 38) + "\r\n" + base64.substr(38), true},
        {"CA_B64", base64, true},
        {"x.base64", base64, true},
        {"KUBECONFIG_DATA", base64.substr(0, 39), false},
        {"KUBECONFIG_DATA", base64 + "===", false},
        {"KUBECONFIG_DATA", base64 + " x", false},
        {"COMMIT_DATA", commitId, false},
        {"BUILD_DATA", "9FCEB02D0AE598E95DC970B74767F19372D61AF8", false},
        {"x.data", "123e4567-e89b-12d3-a456-426614174000", false},
        {"VERSION_DATA", "10.4.2-beta.3+build.20240101.abcdef", false},
        {"x.data", "/var/lib/app/data/cache/entries/2024/01", false},
        {"GIT_COMMIT", commitId, false},
        {"KUBECONFIG", base64, false},
        {"DATA_DIR", base64, false},
    };
    for (const auto& [key, value, secret] : cases) {
        EXPECT_EQ(IsSecretDefinition(key, value), secret) << key << " = " << value;
        EXPECT_EQ(IsSecretVariable(key, value), secret) << key << " = " << value;
    }
    EXPECT_TRUE(IsSecretDefinition("db.password", ""));
}

TEST(SecretKeys, AnOptionIsSecretByItsLastWord) {
    for (const char* name : {"password", "db-password", "pass", "api-key", "client_secret", "token", "auth",
                             "PASSWORD2", "license-code"})
        EXPECT_TRUE(IsSecretOptionName(name)) << name;
    for (const char* name : {"password-file", "token-ttl", "user", "auth-method", "key", "", "passes"})
        EXPECT_FALSE(IsSecretOptionName(name)) << name;
}
