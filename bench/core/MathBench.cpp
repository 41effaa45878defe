// Matrix and transform products against a plain nested loop over the same
// numbers, and the fast approximations against the C library functions they
// replace in per-frame code.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "CorvaneMath.h"
#include "CorvaneMatrix.h"
#include "CorvaneTransform.h"

using namespace Corvane;

namespace {

// Inputs are filled before the timed loop, each pass covers 256 elements, and products or calls
// are reported as items, so an engine benchmark and its _Baseline twin give comparable rates. Both
// twins draw their numbers from RandomFloats, which restarts from one fixed seed and so hands them
// the same values. The product benchmarks fold the batch into a single accumulator, through
// PlainChain on the baseline side. The approximations run through OverBatch and OverPairs, which
// store each result in an output array.
constexpr int kBatch = 256;

// The generator is seeded anew on every call, so equal arguments give equal vectors. OverPairs has
// to allow for this, because its two inputs share one range.
std::vector<float> RandomFloats(size_t count, float low, float high) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(low, high);
  std::vector<float> v(count);
  for (float& f : v) f = d(rng);
  return v;
}

// The plain way: an N x N array multiplied by a nested loop.
template <int N>
struct PlainMatrix {
  float m[N][N];

  PlainMatrix operator*(const PlainMatrix& o) const {
    // Left uninitialised because the loops assign all N x N elements. Summing into a separate
    // object also means that acc = acc * m never reads a half-written operand.
    PlainMatrix r;
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) {
        float sum = 0.0f;
        for (int k = 0; k < N; ++k) sum += m[i][k] * o.m[k][j];
        r.m[i][j] = sum;
      }
    return r;
  }
};

template <int N>
void PlainChain(benchmark::State& state, const std::vector<PlainMatrix<N>>& ms) {
  // The empty braces zero the whole array, so only the diagonal is left to set. Each pass restarts
  // from this copy instead of carrying the last product on.
  PlainMatrix<N> identity{};
  for (int i = 0; i < N; ++i) identity.m[i][i] = 1.0f;
  for (auto _ : state) {
    PlainMatrix<N> acc = identity;
    for (const PlainMatrix<N>& m : ms) acc = acc * m;
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(ms.size()));
}

// Rigid motions: a chain of them keeps its magnitude, so neither side slows
// down on denormals.
std::vector<Matrix4> RandomRigidMatrices() {
  // Seven floats go to each matrix: 0 to 2 for the axis, 3 for the angle, 4 to 6 for the
  // translation. Matrix 2, for instance, starts at f[14].
  const std::vector<float> f = RandomFloats(kBatch * 7, -1.0f, 1.0f);
  std::vector<Matrix4> ms(kBatch);
  for (int i = 0; i < kBatch; ++i) {
    const float* g = &f[i * 7];
    // Adding 2 moves z from the range -1..1 to 1..3, so the vector cannot have zero length when it
    // is normalised.
    const Vector3 axis = Vector3(g[0], g[1], g[2] + 2.0f).NormalisedCopy();
    ms[i] = Matrix4(Matrix3::MakeAxisRotationMatrix(Radian(g[3] * kPi), axis));
    ms[i].SetTranslate(Vector3(g[4], g[5], g[6]));
  }
  return ms;
}

std::vector<Transform2> RandomRigidTransforms() {
  // Three floats per transform: the angle as a fraction of half a turn, then the x and y
  // translation.
  const std::vector<float> f = RandomFloats(kBatch * 3, -1.0f, 1.0f);
  std::vector<Transform2> ts(kBatch);
  for (int i = 0; i < kBatch; ++i) {
    ts[i] = Transform2::MakeRotationTransform(Radian(f[i * 3] * kPi));
    ts[i].SetTranslate(f[i * 3 + 1], f[i * 3 + 2]);
  }
  return ts;
}

// A chain of products, each depending on the last, so neither side can
// skip work.
void BM_Matrix4Product(benchmark::State& state) {
  const std::vector<Matrix4> ms = RandomRigidMatrices();
  for (auto _ : state) {
    Matrix4 acc = Matrix4::IDENTITY;
    for (const Matrix4& m : ms) acc = acc * m;
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
void BM_Matrix4Product_Baseline(benchmark::State& state) {
  std::vector<PlainMatrix<4>> ms;
  for (const Matrix4& source : RandomRigidMatrices()) {
    PlainMatrix<4> p;
    // Copies element by element, row k / 4 and column k % 4, so k = 6 lands in row 1, column 2.
    // Both sides then multiply the same values.
    for (int k = 0; k < 16; ++k) p.m[k / 4][k % 4] = source.m[k / 4][k % 4];
    ms.push_back(p);
  }
  PlainChain(state, ms);
}
BENCHMARK(BM_Matrix4Product);
BENCHMARK(BM_Matrix4Product_Baseline);

void BM_Transform2Product(benchmark::State& state) {
  const std::vector<Transform2> ts = RandomRigidTransforms();
  for (auto _ : state) {
    Transform2 acc;
    for (const Transform2& t : ts) acc = acc * t;
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
// The same transforms as full 3 x 3 matrices (last column 0, 0, 1) through a
// nested loop.
void BM_Transform2Product_Baseline(benchmark::State& state) {
  std::vector<PlainMatrix<3>> ts;
  for (const Transform2& t : RandomRigidTransforms())
    ts.push_back(PlainMatrix<3>{{{t.a, t.b, 0}, {t.c, t.d, 0}, {t.tx, t.ty, 1}}});
  PlainChain(state, ts);
}
BENCHMARK(BM_Transform2Product);
BENCHMARK(BM_Transform2Product_Baseline);

// The callable is a template parameter, so the compiler can inline the lambda and the loop need
// not pay for an indirect call per element.
template <typename F>
void OverBatch(benchmark::State& state, const std::vector<float>& in, F f) {
  std::vector<float> out(in.size());
  for (auto _ : state) {
    for (size_t i = 0; i < in.size(); ++i) out[i] = f(in[i]);
    // Exposing the array and then clobbering memory makes the compiler treat the stored results as
    // used, so it cannot drop the loop.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

void BM_FastInvSqrt(benchmark::State& state) {
  OverBatch(state, RandomFloats(kBatch, 0.01f, 1000.0f), [](float x) { return Math::FastInvSqrt(x); });
}
void BM_FastInvSqrt_Baseline(benchmark::State& state) {
  // The range starts at 0.01, which keeps zero and negative inputs away from the square root and
  // the division.
  OverBatch(state, RandomFloats(kBatch, 0.01f, 1000.0f), [](float x) { return 1.0f / std::sqrt(x); });
}
BENCHMARK(BM_FastInvSqrt);
BENCHMARK(BM_FastInvSqrt_Baseline);

template <typename F>
void OverPairs(benchmark::State& state, F f) {
  const std::vector<float> y = RandomFloats(kBatch, -100.0f, 100.0f);
  // Same seed and range as y, so x[i] equals y[i]. One extra element lets the loop pair y[i] with
  // x[i + 1]; without that shift all pairs would lie on the diagonal y = x and exercise only two
  // angles.
  const std::vector<float> x = RandomFloats(kBatch + 1, -100.0f, 100.0f);
  std::vector<float> out(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) out[i] = f(y[i], x[i + 1]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_FastATan2(benchmark::State& state) {
  OverPairs(state, [](float y, float x) { return Math::FastATan2(y, x); });
}
void BM_FastATan2_Baseline(benchmark::State& state) {
  OverPairs(state, [](float y, float x) { return std::atan2(y, x); });
}
BENCHMARK(BM_FastATan2);
BENCHMARK(BM_FastATan2_Baseline);

}  // namespace
