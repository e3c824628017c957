// MD5 throughput: the library's implementation, the engine's one-call form
// (digest plus hexadecimal text) and OpenSSL's EVP interface, on the same
// buffers. Each iteration computes one complete digest of the buffer.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/Md5.h"
#include "services/QelDigest.h"

namespace {

// Xorshift with shifts 13, 17 and 5 from a fixed nonzero seed. Each byte is the low 8 bits of the
// state. For a given n, every benchmark hashes the same bytes from run to run.
std::vector<unsigned char> makeBuffer(std::size_t n) {
  std::vector<unsigned char> buf(n);
  std::uint32_t x = 2463534242u;
  for (auto& b : buf) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }
  return buf;
}

void setBytes(benchmark::State& state, std::size_t n) {
  // Iterations times the buffer size. For example, 500 iterations at 1 << 20 bytes report 500 MiB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(n));
}

void BM_QelMd5(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto buf = makeBuffer(n);
  unsigned char digest[qel::Md5::kDigestSize];
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    // One complete digest of all n bytes per iteration, written into the kDigestSize-byte array.
    qel::Md5::compute(buf.data(), n, digest);
    benchmark::DoNotOptimize(digest);
  }
  setBytes(state, n);
}

void BM_QelDigestChecksum(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto buf = makeBuffer(n);
  qel::QelDigest engine;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    // The pointer is held only for DoNotOptimize, so the timing includes producing the hexadecimal
    // text as well as the digest.
    const char* text = engine.checksum(reinterpret_cast<const char*>(buf.data()), n);
    benchmark::DoNotOptimize(text);
  }
  setBytes(state, n);
}

void BM_OpenSslMd5(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto buf = makeBuffer(n);
  // Fetched once, so the loop measures digesting rather than algorithm
  // lookup.
  EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (md == nullptr || ctx == nullptr) {
    state.SkipWithError("OpenSSL MD5 unavailable");
    // Either pointer may be null here, and OpenSSL's free functions accept null.
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    return;
  }
  // EVP_MAX_MD_SIZE fits any digest. For MD5, len receives 16.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    // Init resets the reused context every iteration, so each digest starts fresh without
    // allocating a new context.
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, buf.data(), n);
    EVP_DigestFinal_ex(ctx, digest, &len);
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
  setBytes(state, n);
}

// From 64 bytes, where per-call setup dominates, up to 1 MiB, which shows bulk throughput.
void sizes(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(1024)->Arg(1 << 20); }

BENCHMARK(BM_QelMd5)->Apply(sizes);
BENCHMARK(BM_OpenSslMd5)->Apply(sizes);
BENCHMARK(BM_QelDigestChecksum)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
