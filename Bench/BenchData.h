#pragma once
// Shared input of the throughput benchmarks: 64 MiB of text-like bytes (words of a small vocabulary
// with random separators), which compresses about as well as configuration and log data.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace BenchData {

inline const std::vector<std::uint8_t>& Buffer64MiB()
{
    static const std::vector<std::uint8_t> data = [] {
        static const char* words[] = {"server",   "version",  "update",   "bundle",      "asset",
                                      "manifest", "星",       "download", "0.1.42",      "true",
                                      "false",    "{\"id\":", "1024",     "path/to/file"};
        std::mt19937 rng(1234);
        std::vector<std::uint8_t> bytes;
        bytes.reserve(64u << 20);
        while (bytes.size() < (64u << 20)) {
            const std::string w = words[rng() % (sizeof words / sizeof *words)];
            bytes.insert(bytes.end(), w.begin(), w.end());
            bytes.push_back(" ,\n:"[rng() % 4]);
            if (rng() % 8 == 0)
                bytes.push_back(static_cast<std::uint8_t>(rng()));
        }
        bytes.resize(64u << 20);
        return bytes;
    }();
    return data;
}

} // namespace BenchData
