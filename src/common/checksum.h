// FNV-1a of 64 bits: the checksum of bytes that a journal or a record
// keeps to find the same bytes again. A second call with the sum of the
// first continues it over the bytes that follow.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

constexpr std::uint64_t kChecksumStart = 14695981039346656037ull;

constexpr std::uint64_t checksumOf(std::string_view bytes, std::uint64_t sum = kChecksumStart) {
    for (unsigned char c : bytes) sum = (sum ^ c) * 1099511628211ull;
    return sum;
}

}  // namespace qv
