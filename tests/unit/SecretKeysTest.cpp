#include "engine/SecretKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SecretKeys, KeysAreSecretByTheirWords) {
    const char* const secret[] = {
        // The keys a user expects to be secret.
        "db.password", "db.pass", "smtp.pw", "env.db_pwd", "app.passphrase", "api.key", "app.signing_key",
        "aws.secret_access_key", "env.github_token", "app.githubToken", "client.secret",
        // Every secret word, in any letter case, wherever it stands.
        "x.PASSWD", "x.PASSword", "Token.x", "x.credential", "x.Credentials", "x.apikey", "x.PrivateKey",
        "x.private-key",
        // "key" after each word that makes it a secret key, also across the prefix's period.
        "x.api_key", "private.key", "x.secretKey", "x.signing key", "x.access_key", "x.encryption_key",
        "x.master_key", "x.ssh_key",
        // Words end where a lower-case letter meets an upper-case one, and at every other byte.
        "dbPassword", "MyAPIKey", "x.api__key", "x.pass\xc3\xa9"};
    for (const char* key : secret)
        EXPECT_TRUE(IsSecretKey(key)) << key;

    const char* const notSecret[] = {
        "tokenizer.mode", "compass.heading", "bypass.cache", "keyboard.layout", "monkey.name",
        "passenger.count", "sort.key", "primary.key", "db.host",
        // A secret word must be a whole word, and "key" must follow its qualifier directly.
        "x.passwords", "x.private", "x.key_api", "x.api.id.key", "", "."};
    for (const char* key : notSecret)
        EXPECT_FALSE(IsSecretKey(key)) << key;
}

TEST(SecretKeys, ReferencedSecretValuesAreThoseOfSecretVariablesBetweenPercentSigns) {
    const std::vector<std::string> environment = {"DB_PASSWORD=s3cr3t", "db_password=other", "USER=bob",
                                                  "API_TOKEN=t0k3n", "EMPTY_PWD="};
    using Values = std::vector<std::string_view>;
    EXPECT_EQ(ReferencedSecretValues("postgres://%USER%:%Db_Password%@h", environment),
              (Values{"s3cr3t", "other"}));
    // Every name between two neighbouring "%" counts, whatever the expansion pairs up.
    EXPECT_EQ(ReferencedSecretValues("%x%API_TOKEN%EMPTY_PWD%", environment), (Values{"t0k3n", ""}));
    EXPECT_EQ(ReferencedSecretValues("%USER% %NO_PASSWORD% %%DB_PASSWORD", environment), Values{});
}
