#pragma once

#include <cstdint>

namespace generation {

// The program's one random generator: a 32-bit linear congruential sequence
// (multiplier 134775813, increment 1) whose draws scale the new seed onto 0..n-1.
class RandomGenerator {
public:
    // Takes any 32-bit value and makes it the seed. Raises nothing.
    void reseed(std::uint32_t seed);

    // Gives the current seed (0 before the first reseed). Raises nothing.
    std::uint32_t seed() const;

    // Takes n, at least 1. Advances the seed to seed * 134775813 + 1 mod 2^32,
    // then gives the upper 32 bits of the unsigned 64-bit product n * seed,
    // which lies in 0..n-1. An n below 1 is outside the contract: the seed
    // still advances and n is taken as its unsigned 32-bit value. Raises nothing.
    std::int32_t draw(std::int32_t n);

private:
    std::uint32_t m_seed = 0;
};

} // namespace generation
