#pragma once
// The numbers of a random session. The generator and its seeding are fixed
// here, written out rather than taken from the standard library (whose
// distributions differ between implementations), so that the same master
// seed gives the same numbers in every version and on every machine:
//
//   mix(x):  x ^= x >> 30; x *= 0xBF58476D1CE4E5B9;
//            x ^= x >> 27; x *= 0x94D049BB133111EB; x ^= x >> 31
//   session i (1-based) of master seed S: a SplitMix64 generator starts at
//            z = mix(mix(S) ^ i); its next four outputs (z += 0x9E3779B97F4A7C15,
//            output mix(z)) are the state s0..s3 of a xoshiro256** generator;
//   a number: the next xoshiro256** output r, drawn again while
//            r >= 2^64 - (2^64 mod 37), and then r mod 37.
//
// All arithmetic is on unsigned 64-bit words, modulo 2^64.
#include <cstdint>

namespace sim {

constexpr uint64_t mix64(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

class SplitMix64 {
 public:
  explicit constexpr SplitMix64(uint64_t state) : state_(state) {}
  constexpr uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    return mix64(state_);
  }

 private:
  uint64_t state_;
};

class Xoshiro256StarStar {
 public:
  constexpr Xoshiro256StarStar(uint64_t s0, uint64_t s1, uint64_t s2, uint64_t s3)
      : s_{s0, s1, s2, s3} {}
  constexpr uint64_t next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }

 private:
  static constexpr uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t s_[4];
};

// The wheel of session i of master seed S: numbers 0..36, each equally likely.
class SessionWheel {
 public:
  constexpr SessionWheel(uint64_t masterSeed, uint64_t session)
      : rng_(seeded(SplitMix64(mix64(mix64(masterSeed) ^ session)))) {}

  constexpr int32_t next() {
    // The largest multiple of 37 that fits: values at or past it would make
    // the low numbers a little likelier, so they are drawn again.
    constexpr uint64_t kLimit = UINT64_MAX - UINT64_MAX % 37;
    uint64_t r;
    do r = rng_.next();
    while (r >= kLimit);
    return static_cast<int32_t>(r % 37);
  }

 private:
  static constexpr Xoshiro256StarStar seeded(SplitMix64 seeder) {
    const uint64_t s0 = seeder.next(), s1 = seeder.next(), s2 = seeder.next();
    const uint64_t s3 = seeder.next();
    return {s0, s1, s2, s3};
  }
  Xoshiro256StarStar rng_;
};

}  // namespace sim
