/*
 * Advances a 32-bit linear congruential seed, then maps the new seed onto 0..n-1 by taking the
 * high half of n times seed.
 */
#include "generation/RandomGenerator.h"

namespace generation {

namespace {
constexpr std::uint32_t Multiplier = 134775813u;
constexpr std::uint32_t Increment = 1u;
} // namespace

void RandomGenerator::reseed(std::uint32_t seed) { m_seed = seed; }

std::uint32_t RandomGenerator::seed() const { return m_seed; }

std::int32_t RandomGenerator::draw(std::int32_t n)
{
    m_seed = m_seed * Multiplier + Increment; // unsigned: wraps mod 2^32
    const std::uint64_t product = std::uint64_t(std::uint32_t(n)) * std::uint64_t(m_seed);
    // For example, n = 10 and a new seed of 0x80000000 give a product of 5·2^32, and the result is
    // 5.
    return std::int32_t(std::uint32_t(product >> 32));
}

} // namespace generation
