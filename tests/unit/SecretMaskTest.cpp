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

    const char* const plain[] = {"https://example.com/a:b@c",
                                 "user@example.com",
                                 "ssh://git@host:22/repo",
                                 "postgres://app:@db/app",
                                 "ghp_tooShort",
                                 "xghp_"
                                 "A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8",
                                 "AKIAIOSFODNN7EXAMPLEX",
                                 "AKIAiosfodnn7example",
                                 "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----",
                                 "Bearer tokens",
                                 "Bearer ${api.token}",
                                 "PWD=/srv/shop",
                                 "export PWD=/srv/shop OLDPWD=/srv",
                                 "sort.key=abc;",
                                 "x_password=abc;",
                                 "https://h/x?password_hint=abc&mypassword=abc",
                                 "Password=;",
                                 "/srv/shop",
                                 "eyJhbGciOiJIUzI1NiJ9"};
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
