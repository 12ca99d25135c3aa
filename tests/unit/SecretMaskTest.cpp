#include "util/SecretMask.h"

#include <gtest/gtest.h>

#include <string>

TEST(SecretMask, HidesEveryOccurrenceOfAValueOfFourBytesOrMore) {
    TSecretMask mask;
    EXPECT_EQ(mask.Apply("nothing known: s3cr3t"), "nothing known: s3cr3t");
    mask.Add("s3cr3t");
    mask.Add("abc"); // too short to hide inside other text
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
