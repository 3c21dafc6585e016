// A program for the tests of the Windows process services: it holds two
// pages of memory at an address below 4 GiB, the first writable, the second
// read-only, both filled with byte i = (i * 7 + 3) mod 256, prints the
// address in decimal on a line of its own, and ends when its standard input
// closes.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

int main() {
    constexpr std::size_t kPage = 4096;
    std::uintptr_t found = 0;
    for (std::uintptr_t candidate : {0x10000000u, 0x20000000u, 0x30000000u, 0x50000000u}) {
        void* p = ::VirtualAlloc(reinterpret_cast<void*>(candidate), 2 * kPage, MEM_RESERVE | MEM_COMMIT,
                                 PAGE_READWRITE);
        if (p == reinterpret_cast<void*>(candidate)) {
            auto* bytes = static_cast<std::uint8_t*>(p);
            for (std::size_t i = 0; i < 2 * kPage; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
            DWORD old = 0;
            ::VirtualProtect(bytes + kPage, kPage, PAGE_READONLY, &old);
            found = candidate;
            break;
        }
        if (p != nullptr) ::VirtualFree(p, 0, MEM_RELEASE);
    }
    std::printf("%llu\n", static_cast<unsigned long long>(found));
    std::fflush(stdout);
    if (found == 0) return 1;
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    char c = 0;
    DWORD got = 0;
    while (::ReadFile(in, &c, 1, &got, nullptr) && got == 1) {
    }
    return 0;
}
