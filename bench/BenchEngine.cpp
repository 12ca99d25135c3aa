// Benchmarks of the hot paths: the key scan and lookup through ExpandText, and FormatDateText.
#include "dates/DateFormat.h"
#include "tests/unit/EngineForTests.h"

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

void ExpandLineWithDates(benchmark::State& state) {
    const TTemplateEngine& engine = EngineWith(100, {});
    const std::string line = Line + " ${dt-1:yyyy-mm-dd} ${dt:iiii-'W'ww-e}";
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.ExpandText(line));
}
BENCHMARK(ExpandLineWithDates);

void FormatDate(benchmark::State& state) {
    // The fraction comes to 32706979 ms, which is 09:05:06.979, so the seconds and milliseconds
    // are not zero either.
    const DateTimeValue value = 39521.378553; // 2008-03-14 09:05
    const TDateLocaleSettings settings;
    const DateFormatLocale locale{settings, Os::UserLocale()};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FormatDateText("dddd, d mmmm yyyy hh:nn:ss.zzz iiii-'W'ww-e fff", value, locale));
}
BENCHMARK(FormatDate);

} // namespace

BENCHMARK_MAIN();
