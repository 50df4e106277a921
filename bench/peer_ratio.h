#pragma once
// Cost of our code as a ratio against a peer doing the same work, timed in the same process.
//
// The machine may be shared and its speed may drift, so absolute times mean little; a ratio of
// two runs taken side by side does. Each round times `reps` calls of ours and `reps` calls of the
// peer back to back (which one goes first alternates between rounds); the figure is the median of
// the per-round ratios over `rounds` rounds (11 by default). Single-threaded; times in ns.
//
//   void BM_Ratio(benchmark::State& state) {
//     for (auto _ : state) bench::ReportPeerRatio(state, "codec", bench::MeasurePeerRatio(ours, peer, 2000));
//   }
//   BENCHMARK(BM_Ratio)->Iterations(1);
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

struct PeerRatio {
  double ratio = 0;   // median over rounds of (our time / peer time)
  double oursNs = 0;  // median time of one call of ours, ns
  double peerNs = 0;  // median time of one call of the peer, ns
};

namespace detail {
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
template <class F>
double TimeCalls(F& f, int reps) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / reps;
}
}  // namespace detail

/// Alternating rounds of `reps` calls each of `ours` and `peer`; one warm-up round is discarded.
template <class Ours, class Peer>
PeerRatio MeasurePeerRatio(Ours&& ours, Peer&& peer, int reps, int rounds = 11) {
  detail::TimeCalls(ours, reps);
  detail::TimeCalls(peer, reps);
  std::vector<double> ratios, oursNs, peerNs;
  for (int r = 0; r < rounds; ++r) {
    double a, b;
    if (r % 2 == 0) {
      a = detail::TimeCalls(ours, reps);
      b = detail::TimeCalls(peer, reps);
    } else {
      b = detail::TimeCalls(peer, reps);
      a = detail::TimeCalls(ours, reps);
    }
    ratios.push_back(a / b);
    oursNs.push_back(a);
    peerNs.push_back(b);
  }
  return {detail::Median(ratios), detail::Median(oursNs), detail::Median(peerNs)};
}

/// Prints "<what>: <ratio>x the peer (ours <ns> ns, peer <ns> ns)" and sets the counters.
inline void ReportPeerRatio(benchmark::State& state, const char* what, const PeerRatio& r) {
  std::printf("%s: %.2fx the peer (ours %.0f ns, peer %.0f ns, median of rounds)\n", what, r.ratio, r.oursNs,
              r.peerNs);
  std::fflush(stdout);
  state.counters["ratio"] = r.ratio;
  state.counters["ours_ns"] = r.oursNs;
  state.counters["peer_ns"] = r.peerNs;
}

}  // namespace bench
