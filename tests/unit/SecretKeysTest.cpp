#include "util/SecretKeys.h"

#include <gtest/gtest.h>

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
        "dbPassword", "MyAPIKey", "x.api__key", "x.pass\xc3\xa9"};
    for (const char* key : secret)
        EXPECT_TRUE(IsSecretKey(key)) << key;

    const char* const notSecret[] = {
        "tokenizer.mode", "compass.heading", "bypass.cache", "keyboard.layout", "monkey.name",
        "passenger.count", "sort.key", "primary.key", "db.host", "author", "AUTHOR_NAME", "BYPASS", "COMPASS",
        "ENCOMPASS", "SURPASS", "x.trespass", "SSH_ASKPASS", "PATH", "PATTERN", "x.credit", "x.connection",
        "x.string", "CONNECTION_TIMEOUT", "HOSTNAME", "x.pwdir",
        // A secret word must be a whole word or end one, and "key" must follow its qualifier directly.
        "x.passwords", "x.tokens", "x.private", "x.key_api", "x.api.id.key", "x.monkey", "", "."};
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
        EXPECT_EQ(IsSecretVariable(name), secret) << name;
}
