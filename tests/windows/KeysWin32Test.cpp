// Key comparison through CompareStringA, and the sort-key index form that must agree with it.
#include "os/Platform.h"
#include "tests/unit/EngineForTests.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

namespace {

// The cases below are written in code page 1252, Wine's and Western Windows' ANSI code page.
void RequireWesternCodePage() {
    ASSERT_EQ(GetACP(), 1252u) << "the cases assume ANSI code page 1252";
}

// The locale's own verdict on two keys, which the folded index form must reproduce.
bool SameKeyText(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

TEST(KeysWin32, CaseDifferencesMatchAsTheLocaleDefinesThem) {
    RequireWesternCodePage();
    struct Case {
        std::string a, b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"DB.Name", "db.name", true},
        {"p.\xC4rger", "p.\xE4RGER", true}, // A and a with diaeresis: beyond A to Z
        {"p.\xC6", "p.\xE6", true},         // the ligature AE
        {"db.name", "db.name ", false},     // a blank is part of the key
        {"db.name", "db.nam", false},
        {"a.x", "a.y", false},
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Os::FoldedKey(c.a) == Os::FoldedKey(c.b), c.same) << c.a << " / " << c.b;
}

TEST(KeysWin32, SortKeyFormIsEqualExactlyWhenCompareStringSaysEqual) {
    RequireWesternCodePage();
    // Case pairs, letters with and without marks, signs that sort with small weights, control bytes.
    const std::vector<std::string> keys = {"db.name",
                                           "DB.NAME",
                                           "Db.Name",
                                           "db.names",
                                           "db-name",
                                           "dbname",
                                           "db'name",
                                           "db.n\xE4me",
                                           "db.N\xC4ME",
                                           "db.nAme",
                                           "d\x01"
                                           "b.name",
                                           "db.name\x7F",
                                           "p.\xDF",
                                           "p.ss",
                                           "p.SS",
                                           "p.\xE6",
                                           "p.ae",
                                           "p.\xC6",
                                           "",
                                           "x.1",
                                           "x.01",
                                           "x.\xBD",
                                           "x.\xB9",
                                           "x.co-op",
                                           "x.coop"};
    for (const std::string& a : keys)
        for (const std::string& b : keys)
            EXPECT_EQ(Os::FoldedKey(a) == Os::FoldedKey(b), SameKeyText(a, b)) << a << " / " << b;
}

TEST(KeysWin32, EngineFindsKeysThatDifferOnlyInCase) {
    RequireWesternCodePage();
    TTestEngine engine;
    engine.AddDefinition("p.\xC4rger", "found");
    engine.AddDefinition("db.Name", "orders");
    EXPECT_EQ(engine.ExpandText("${DB.NAME} ${p.\xE4RGER} ${p.argér}"), "orders found ${p.argér}");
    EXPECT_THROW(engine.AddDefinition("P.\xE4rger", "again"), Exception);
}

} // namespace
