#include "util/SecretMask.h"

#include <gtest/gtest.h>

#include <string>

TEST(SecretMask, HidesEveryOccurrenceOfAValueOfFourBytesOrMore) {
    TSecretMask mask;
    EXPECT_EQ(mask.Apply("nothing known: s3cr3t"), "nothing known: s3cr3t");
    mask.Add("s3cr3t");
    mask.Add("abc");  // too short to hide inside other text
    mask.Add("wxyz"); // just long enough
    mask.Add("s3cr3t");
    const struct {
        std::string line;
        std::string shown;
    } cases[] = {
        {"env.url : postgres://u:s3cr3t@h", "env.url : postgres://u:********@h"},
        {"s3cr3t", "********"},
        {"s3cr3t s3cr3ts3cr3t", "******** ****************"},
        {"abc s3cr3 3cr3t S3CR3T", "abc s3cr3 3cr3t S3CR3T"},
        {"", ""},
        {"s3c", "s3c"},
        {"<wxyz> wxy xyz", "<********> wxy xyz"},
        {std::string("\xff\0s3cr3t\r\n", 10), std::string("\xff\0********\r\n", 12)},
    };
    for (const auto& [line, shown] : cases)
        EXPECT_EQ(mask.Apply(line), shown) << line;
}

TEST(SecretMask, OverlappingValuesAreHiddenAsOne) {
    TSecretMask mask;
    mask.Add("abcd");
    mask.Add("cdef");
    mask.Add("abcdefgh");
    mask.Add("zzzz");
    EXPECT_EQ(mask.Apply("<abcdef>"), "<********>");
    EXPECT_EQ(mask.Apply("<abcdefghi>"), "<********i>");
    EXPECT_EQ(mask.Apply("<zzzzzzz>"), "<********>");
    EXPECT_EQ(mask.Apply("abcdabcd"), "****************");
}

TEST(SecretMask, EachLineOfASecretOfSeveralLinesIsHiddenWhereverItStands) {
    TSecretMask mask;
    mask.Add("first-line\nsecond-line\r\nab");
    EXPECT_EQ(mask.Apply("value: first-line\nsecond-line\r\nab."), "value: ********.");
    EXPECT_EQ(mask.Apply("second-line / first-line\nab"), "******** / ********\nab");
}

TEST(SecretMask, SecretsOfAKnownShapeAreHiddenWhateverTheirName) {
    const std::string alnum36 = "A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8";
    // Each shape as: what stays shown before it, the secret, what stays shown after it.
    const struct {
        std::string before, secret, after;
    } shapes[] = {
        {"postgres://app:", "pw", "@db/app"},
        {"redis://:", "s3cr3t", "@cache:6379/0"},
        {"https://u:", "p@ss", "@h/db?mail=a@b"},
        {"https://u:", "ab/cd", "@h/x"},
        {"", "-----BEGIN RSA PRIVATE KEY-----\nMIIBOgIBAAJBAKj34\n-----END RSA PRIVATE KEY-----", ""},
        {"", "-----BEGIN OPENSSH PRIVATE KEY-----\r\nb3BlbnNzaC1rZXk\r\n-----END OPENSSH PRIVATE KEY-----",
         ""},
        {"", "ghp_" + alnum36, ""},
        {"", "gho_" + alnum36, ""},
        {"", "ghs_" + alnum36, ""},
        {"", "github_pat_11ABCDEFG0_" + alnum36, ""},
        {"", "glpat-xY3_zW9-aB7cD5eF1gH2", ""},
        {"", "xoxb-1234567890-abcdefABCDEF", ""},
        {"", "xoxp-1234-5678-abcdef", ""},
        {"", "AKIAIOSFODNN7EXAMPLE", ""},
        {"", "ASIAY34FZKBOKMUTVV7A", ""},
        {"", "sk_live_4eC39HqLyjWDarjtT1zdp7dc", ""},
        {"", "rk_live_51H8abcdefGHIJKLmnop", ""},
        {"", "npm_" + alnum36, ""},
        {"", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", ""},
        {"Authorization: Bearer ", "dGhpcy1pcy1hLXRva2Vu", ""},
        {"bearer\t", "abc.def-ghi~jkl+/=", ""},
        {"Server=db;User Id=sa;Password=", "Winter2024!", ";"},
        {"Server=db;Pwd = ", "Winter 2024!", ";"},
        {"Password=", "Winter2024!", ";Server=db"},
        {"Server=db; PASSWORD=\"", "a;b c", "\";"},
        {"Driver={x};PWD={", "p;w d", "};"},
        {"AccountName=x;AccountKey=", "bXlrZXk=", ";EndpointSuffix=core"},
        {"jdbc:postgresql://db:5432/app?user=app&password=", "S3cretPw", ""},
        {"https://h/x?PWD=", "p%40ss", "&mode=ro#top"},
        {"Server=db; Password = ", "x", ";"},
        {"Data Source=db;User ID=sa;Password = ", "hunter22", ";"},
        {"Password\t=\t", "x1y2", ";Server=db"},
        {"", "glrt-" + alnum36.substr(0, 20), ""},
        {"", "hf_" + alnum36.substr(0, 34), ""},
        {"", "squ_0123456789abcdef0123456789abcdef01234567", ""},
        {"", "sqp_0123456789abcdef0123456789abcdef01234567", ""},
        {"", "sqa_0123456789abcdef0123456789abcdef01234567", ""},
        {"Authorization: Basic ", "dXNlcjpwYXNz", ""},
        {"curl -H 'authorization:basic\t", "YWxhZGRpbjpvcGVuc2VzYW1l", "' https://h/"},
        {"{\"Authorization\": \"Basic ", "dXNlcjpwYXNzd29yZA==", "\"}"},
        {"tool --password=", "hunter2", " --verbose"},
        {"tool --db-password=", "a;b", " x"},
        {"--api-key=", "k3y", ""},
        {"run --client_secret=\"", "a b", "\" --x"},
        {"--PASSWORD2='", "p w", "'"},
    };
    // Each inside a longer line, at the start and end of a line, and on a line of a text of several.
    const struct {
        std::string head, tail;
    } places[] = {{"", ""}, {"text ", " text"}, {"line one\n", "\nline three"}, {"a\r\n", "\r\nb"}};
    const TSecretMask mask; // no value: the shapes alone
    for (const auto& [before, secret, after] : shapes)
        for (const auto& [head, tail] : places)
            EXPECT_EQ(mask.Apply(head + before + secret + after + tail),
                      head + before + "********" + after + tail)
                << head + before + secret + after + tail;

    const char* const plain[] = {
        "https://example.com/a:b@c", "user@example.com", "ssh://git@host:22/repo", "postgres://app:@db/app",
        "ghp_tooShort",
        "xghp_"
        "A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8",
        "AKIAIOSFODNN7EXAMPLEX", "AKIAiosfodnn7example",
        "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----", "Bearer tokens",
        "Bearer ${api.token}", "PWD=/srv/shop", "export PWD=/srv/shop OLDPWD=/srv", "sort.key=abc;",
        "x_password=abc;", "https://h/x?password_hint=abc&mypassword=abc", "Password=;", "/srv/shop",
        "eyJhbGciOiJIUzI1NiJ9",
        // What only resembles a secret.
        "commit 9fceb02d0ae598e95dc970b74767f19372d61af8", "id 123e4567-e89b-12d3-a456-426614174000",
        "version 10.4.2-beta.3+build.20240101", "host build-agent-01.eu-west-1.compute.example.com",
        "/var/lib/app/secrets/tokens/2024", "Basic authentication is used", "Basic dXNlcjpwYXNz",
        "hf_tooShort", "squ_0123456789abcdef", "xglrt-A1b2C3d4E5f6G7h8I9j0",
        "tool --password-file=/run/pw --token-ttl=3600 --user=admin", "tool --password=${db.password}",
        "tool x--password=abc a.b--password=abc", "--password="};
    for (const char* line : plain)
        EXPECT_EQ(mask.Apply(line), line);

    // A private key cut short is hidden to the end of the text.
    EXPECT_EQ(mask.Apply("key: -----BEGIN EC PRIVATE KEY-----\nMHcCAQEEIBk\nmore"), "key: ********");
}

TEST(SecretMask, ShapesAndValuesThatOverlapAreHiddenAsOne) {
    TSecretMask mask;
    mask.Add("app:s3cr3t");
    EXPECT_EQ(mask.Apply("postgres://app:s3cr3t@db s3cr3t"), "postgres://********@db s3cr3t");
}

// A text shown cut short hides every secret that begins in the part shown, also where the cut splits
// it; the rest of the text decides what is a secret.
TEST(SecretMask, ACutTextHidesTheSecretsThatTheCutSplits) {
    TSecretMask mask;
    mask.Add("Winter2024!");
    const std::string token = "ghp_A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8";
    const struct {
        std::string text;
        std::size_t shown;
        std::string result;
    } cases[] = {
        {"${x.a:Winter2024!}", 10, "${x.a:********"},
        {"${x.a:Winter2024!}", 6, "${x.a:"},
        {"${x.a:Winter2024!}", 50, "${x.a:********}"},
        {"${x.a:Winter2024}", 10, "${x.a:Wint"}, // not the secret, only its start
        {"${x.a:" + token + "}", 12, "${x.a:********"},
        {"${x.a:https://u:p4ssw0rd@h/x", 20, "${x.a:https://u:********"},
        {"${x.a:https://u:p4ssw0rd@h/x", 14, "${x.a:https://"},
        {"${x.a Winter2024!", 9, "${x.a ********"},
        {"", 3, ""},
    };
    for (const auto& [text, shown, result] : cases)
        EXPECT_EQ(mask.ApplyToCut(text, shown), result) << text << " cut at " << shown;
}

// A private key pasted into a file keeps its lines apart: the lines inside a block are told from the
// line that begins it, also with "\" at their ends, until the END line.
TEST(SecretMask, TheLinesOfAPrivateKeyBlockAreTold) {
    const struct {
        const char* line;
        bool inside;
    } lines[] = {
        {"name = app", false},
        {"key = -----BEGIN RSA PRIVATE KEY-----\\", false},
        {"MIIBOgIBAAJBAKj34GkxFhD90vcNLYLInFEX6Ppy1tPf9Cnzj4p4WGeKLs1Pt8Qu\\", true},
        {"/5OiPgoTdSy7bcF9IGpSE8ZgGKzgYQVZeN97YE00=\\", true},
        {"-----END RSA PRIVATE KEY-----", true},
        {"host = db1", false},
        {"-----BEGIN PRIVATE KEY-----", false},
        {"MIIEvQIBADANBgkqhkiG9w0BAQEFAASC==", true},
        {"-----END PRIVATE KEY-----", true},
        {"cert = -----BEGIN CERTIFICATE-----", false},
        {"MIIBszCCAVmgAwIBAgIU==", false},
        {"one = -----BEGIN EC PRIVATE KEY----- MHcCAQ -----END EC PRIVATE KEY-----", false},
        {"after = x", false},
        // An encrypted key's headers belong to it; a block left unfinished ends at a line of another kind.
        {"old = -----BEGIN RSA PRIVATE KEY-----", false},
        {"Proc-Type: 4,ENCRYPTED", true},
        {"DEK-Info: AES-128-CBC,0123ABCD", true},
        {"", true},
        {"  Zm9vYmFy+/==  \\", true},
        {"cut = -----BEGIN PRIVATE KEY-----", false},
        {"host = db1", false},
        {"port=5432", false},
    };
    TPrivateKeyBlockLines blocks;
    for (const auto& [line, inside] : lines)
        EXPECT_EQ(blocks.Inside(line), inside) << line;
}
