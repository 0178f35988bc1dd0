#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace vexo::bench {

// Times `first` and `second` in turns, each going first every other time, so that both see
// the same load of a shared machine and the same state of its disk; reports each one's mean
// as "<name>_ms" and their ratio (first over second), the figure.
template <typename First, typename Second>
void InTurns(benchmark::State& state, const std::string& first_name, First&& first,
             const std::string& second_name, Second&& second) {
    using Clock = std::chrono::steady_clock;
    Clock::duration first_time{}, second_time{};
    bool first_leads = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!first_leads) second();
        auto t1 = Clock::now();
        first();
        auto t2 = Clock::now();
        if (first_leads) second();
        first_time += t2 - t1;
        second_time += first_leads ? Clock::now() - t2 : t1 - t0;
        first_leads = !first_leads;
    }
    using Ms = std::chrono::duration<double, std::milli>;
    const double n = static_cast<double>(state.iterations());
    state.counters[first_name + "_ms"] = Ms(first_time).count() / n;
    state.counters[second_name + "_ms"] = Ms(second_time).count() / n;
    state.counters["ratio"] = Ms(first_time).count() / Ms(second_time).count();
}

}  // namespace vexo::bench
