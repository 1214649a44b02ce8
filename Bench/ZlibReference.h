#pragma once
// zlib's own entry points, looked up at run time so that the reference runs the very library the
// framework links against (the benchmarks link only the framework).

#include <dlfcn.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace BenchZlib {

struct Api
{
    decltype(&::crc32_z) Crc32 = nullptr;
    decltype(&::deflateInit2_) DeflateInit2 = nullptr;
    decltype(&::deflate) Deflate = nullptr;
    decltype(&::deflateEnd) DeflateEnd = nullptr;
};

inline const Api& Get()
{
    static const Api api = [] {
        Api a;
        void* lib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::fprintf(stderr, "libz.so.1 not found\n");
            std::abort();
        }
        a.Crc32 = reinterpret_cast<decltype(a.Crc32)>(dlsym(lib, "crc32_z"));
        a.DeflateInit2 = reinterpret_cast<decltype(a.DeflateInit2)>(dlsym(lib, "deflateInit2_"));
        a.Deflate = reinterpret_cast<decltype(a.Deflate)>(dlsym(lib, "deflate"));
        a.DeflateEnd = reinterpret_cast<decltype(a.DeflateEnd)>(dlsym(lib, "deflateEnd"));
        if (!a.Crc32 || !a.DeflateInit2 || !a.Deflate || !a.DeflateEnd)
            std::abort();
        return a;
    }();
    return api;
}

} // namespace BenchZlib
