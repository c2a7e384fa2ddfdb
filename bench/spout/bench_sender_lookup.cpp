// What a frame of the tracking application pays while it waits for a texture sender under an
// empty name: one look of the receiver for the first live sender of another program, the
// look it makes once a second, with 0, 1 000 and 100 000 entries of another user (daemon)
// under /dev/shm that bear senders' names. Another user can leave any number of them there,
// so the look must cost the same whatever they number.
//
//   xvfb-run -a build/bench/spout/bench_spout --benchmark_filter=LooksFor
//
// Only root can make another user's entries; as anyone else the benchmark says so and skips.
// The entries are made once per count and removed before the next count and at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>

#include "ForeignSegments.h"
#include "SpoutReceiver.h"

namespace {

// The flood of the count last asked for; one at a time, so that 100 000 entries are made
// once and not at every run the library makes to settle the number of iterations.
const test::ForeignSegments& floodOf(size_t count) {
    static std::unique_ptr<test::ForeignSegments> flood;
    if (!flood || flood->size() != count) {
        flood.reset();
        flood = std::make_unique<test::ForeignSegments>(test::kDaemon, count);
    }
    return *flood;
}

void SpoutReceiverLooksForASender(benchmark::State& state) {
    if (geteuid() != 0) {
        state.SkipWithError("only root can make entries of another user");
        return;
    }
    const test::ForeignSegments& flood = floodOf(size_t(state.range(0)));
    if (!flood.made()) {
        state.SkipWithError(flood.error().c_str());
        return;
    }
    SpoutReceiver receiver;
    unsigned int width = 0, height = 0;
    for (auto _ : state) {
        char name[SpoutReceiver::kNameBufferBytes] = "";
        benchmark::DoNotOptimize(receiver.CreateReceiver(name, width, height));
    }
    state.counters["foreign entries"] = double(flood.size());
}

BENCHMARK(SpoutReceiverLooksForASender)->Arg(0)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
