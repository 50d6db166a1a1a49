// The byte forms that the stored sections and blocks share: little-endian integers, strings of a
// length byte (or 0xFF and a 16-bit length) and FNV-1a checksums.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// FNV-1a, 32 bits: the checksum and fingerprint of the stored sections and blocks.
class CFnv1a {
public:
    void Add(std::string_view bytes) {
        for (char c : bytes) m_dwHash = (m_dwHash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    void Add(std::uint32_t value) {
        const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                               static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
        Add(std::string_view(bytes, 4));
    }
    // Length first, so that ("ab", "c") and ("a", "bc") differ.
    void AddString(std::string_view s) {
        Add(static_cast<std::uint32_t>(s.size()));
        Add(s);
    }
    std::uint32_t Value() const { return m_dwHash; }

private:
    std::uint32_t m_dwHash = 2166136261u;
};

inline std::uint32_t Fnv1a(std::string_view bytes) {
    CFnv1a hash;
    hash.Add(bytes);
    return hash.Value();
}

inline void PutUint16(std::string& out, std::uint32_t w) {
    out += static_cast<char>(w & 0xFF);
    out += static_cast<char>((w >> 8) & 0xFF);
}

inline void PutUint32(std::string& out, std::uint32_t dw) {
    PutUint16(out, dw & 0xFFFF);
    PutUint16(out, dw >> 16);
}

// A length byte, or 0xFF and a 16-bit length; then the bytes (cut at 65535).
inline void PutString(std::string& out, std::string_view s) {
    const std::size_t length = std::min<std::size_t>(s.size(), 0xFFFF);
    if (length < 0xFF) {
        out += static_cast<char>(length);
    } else {
        out += '\xFF';
        PutUint16(out, static_cast<std::uint32_t>(length));
    }
    out.append(s.substr(0, length));
}

inline std::uint32_t Uint16At(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

inline std::uint32_t Uint32At(std::string_view b, std::size_t at) {
    return Uint16At(b, at) | Uint16At(b, at + 2) << 16;
}

// Reads a string that PutString wrote at `at` of `bytes`, moving `at` past it; false when the
// bytes end first.
inline bool TakeString(std::string_view bytes, std::size_t& at, std::string& s) {
    if (at >= bytes.size()) return false;
    std::size_t length = static_cast<unsigned char>(bytes[at++]);
    if (length == 0xFF) {
        if (bytes.size() - at < 2) return false;
        length = Uint16At(bytes, at);
        at += 2;
    }
    if (bytes.size() - at < length) return false;
    s.assign(bytes.substr(at, length));
    at += length;
    return true;
}
