// Benchmarks of the hot paths: the key scan and lookup through ExpandText, FormatDateText, and the
// console's secret mask.
#include "dates/DateFormat.h"
#include "tests/unit/EngineForTests.h"
#include "util/SecretMask.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

namespace {

const std::string Line = "k0000042=${env.var_17} some filler text abcde ${env.VAR_03} tail";

// An engine with `definitions` keys; the ones the line uses are among them.
const TTemplateEngine& EngineWith(int definitions, TEngineOptions options) {
    // Engines are kept for the whole program, because the library may call a benchmark function
    // several times and filling 100000 keys should happen once. The key holds only the count and
    // `NoDate`: options that differ elsewhere would share an engine. References into a std::map
    // stay valid as it grows.
    static std::map<std::pair<int, bool>, TTestEngine> engines;
    auto [where, made] = engines.try_emplace(std::pair{definitions, options.NoDate}, options);
    if (made)
        for (int i = 0; i < definitions; ++i) {
            std::string number = std::to_string(i);
            // Pads to two digits, so 3 gives "env.var_03", the key behind the line's "VAR_03"; 17
            // needs no padding.
            if (i < 10)
                number.insert(number.begin(), '0');
            const std::string key = std::string(i < 100 ? "env.var_" : "env.extra_").append(number);
            where->second.AddDefinition(key, std::string("value ").append(number));
        }
    return where->second;
}

void ExpandLine(benchmark::State& state) {
    const TTemplateEngine& engine = EngineWith(static_cast<int>(state.range(0)), {.NoDate = true});
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.ExpandText(Line));
    // Counts the bytes of the template read, not those of the expanded text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Line.size()));
}
BENCHMARK(ExpandLine)->Arg(100)->Arg(100000);

// A line of other placeholders: of other tools, which the default syntax must not slow down; with
// defaults (of another tool's prefix, one taken, one whose key is defined).
void ExpandLineOf(benchmark::State& state, const std::string& line) {
    const TTemplateEngine& engine = EngineWith(100, {.NoDate = true});
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.ExpandText(line));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK_CAPTURE(ExpandLineOf, OtherTools,
                  std::string("home=${HOME} user=${USER} x=${env.nosuch} ${project.version} tail"));
BENCHMARK_CAPTURE(ExpandLineOf, Defaults,
                  std::string("shell=${SHELL:-/bin/sh} port=${env.port:-8080} v=${env.var_17:-x} tail"));

// Keys defined and used in the same mixed case, as properties files often write them: each is found
// without folding.
void ExpandMixedCaseKeys(benchmark::State& state) {
    static TTestEngine engine{TEngineOptions{.NoDate = true}};
    static const bool filled = [] {
        for (int i = 0; i < 100; ++i)
            engine.AddDefinition("App.Setting" + std::to_string(i), "value " + std::to_string(i));
        return true;
    }();
    benchmark::DoNotOptimize(filled);
    const std::string line = "a=${App.Setting17} some filler text abcde b=${App.Setting42} tail";
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.ExpandText(line));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(ExpandMixedCaseKeys);

void ExpandLineWithDates(benchmark::State& state) {
    const TTemplateEngine& engine = EngineWith(100, {});
    const std::string line = Line + " ${dt-1:yyyy-mm-dd} ${dt:iiii-'W'ww-e}";
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.ExpandText(line));
}
BENCHMARK(ExpandLineWithDates);

void FormatDate(benchmark::State& state) {
    const DateTimeValue value = 39521.378553; // 2008-03-14 09:05
    const TDateLocaleSettings settings;
    const DateFormatLocale locale{settings, Os::RealLocale()};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FormatDateText("dddd, d mmmm yyyy hh:nn:ss.zzz iiii-'W'ww-e fff", value, locale));
}
BENCHMARK(FormatDate);

// A listing line masked against `secrets` values that all begin alike, as tokens of one kind do; the
// line holds one of them, the start of others, and the shapes' markers.
void MaskLine(benchmark::State& state) {
    TSecretMask mask;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        mask.Add("tok-" + std::to_string(i) + "-a1B2c3D4e5F6");
    const std::string line = "Adding env.deploy_token                           : tok-17-a1B2c3D4e5F6 "
                             "tok-x tok-1 https://h/x?a=b Server=db;Password=x; --user=admin Bearer";
    for (auto _ : state)
        benchmark::DoNotOptimize(mask.Apply(line));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(MaskLine)->Arg(10)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
