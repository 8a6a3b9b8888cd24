// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/cp1251.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#endif

#include "core/big_buffer.h"
#include "core/threads.h"

namespace vantorel {
namespace {

// Converts text between Windows-1251 and UTF-8, tests bytes for being UTF-8, and folds letter case
// through a table built at compile time. Both readers of UTF-8 pass ASCII bytes directly and hand
// the rest to DecodeUtf8Char, whose result is either the step to the next character or 0 for a
// refusal. The opposite direction looks each upper byte up and lets AppendUtf8 encode it. The
// table is constant and nothing else is shared, so calls may come in any order.
struct FoldTable {
    std::array<unsigned char, 256> lower{};
    constexpr FoldTable() {
        for (int i = 0; i < 256; ++i) lower[i] = static_cast<unsigned char>(i);
        for (int c = 'A'; c <= 'Z'; ++c) lower[c] = static_cast<unsigned char>(c + 32);
        // This range lies 32 below its lower-case partners, as in ASCII: 0xC0 becomes 0xE0. The
        // pairs below have no common distance, so they are listed one by one.
        for (int c = 0xC0; c <= 0xDF; ++c) lower[c] = static_cast<unsigned char>(c + 32);
        // Upper-case letters of the upper half and their lower-case partners.
        constexpr unsigned char pairs[][2] = {
            {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
            {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
            {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
        };
        for (const auto& p : pairs) lower[p[0]] = p[1];
    }
};
constexpr FoldTable kFold;

}  // namespace

// ---------------------------------------------------------------------------------------
// UTF-8 into Windows-1251: the characters.

namespace {

// The bytes of U+0080 to U+07FF, the characters of two bytes; -1 where the code page lacks one.
constexpr auto kTwoByteChars = [] {
    std::array<std::int16_t, 0x800 - 0x80> bytes{};
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::int16_t>(UnicodeToCp1251(static_cast<char32_t>(0x80 + k)));
    return bytes;
}();

// The bytes of U+2000 to U+21FF: of the characters of three bytes or more, the code page holds
// only punctuation of these (dashes, quotes, "…", "€", "№", "™").
constexpr char32_t kPunctuationFrom = 0x2000;
constexpr auto kPunctuationChars = [] {
    std::array<std::int16_t, 0x200> bytes{};
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] =
            static_cast<std::int16_t>(UnicodeToCp1251(kPunctuationFrom + static_cast<char32_t>(k)));
    return bytes;
}();
static_assert([] {
    for (const char16_t u : cp1251_tables::kUpperHalf)
        if (u >= 0x800 && (u < kPunctuationFrom || u >= kPunctuationFrom + 0x200)) return false;
    return true;
}());

// UnicodeToCp1251 by the tables: the byte of a character beyond ASCII, or -1.
int byteOf(char32_t ch) {
    if (ch < 0x800) return kTwoByteChars[ch - 0x80];
    if (ch - kPunctuationFrom < kPunctuationChars.size()) return kPunctuationChars[ch - 0x2000];
    return -1;
}

// The length of "&#N;" for ch.
size_t referenceLength(char32_t ch) {
    size_t digits = 1;
    for (; ch >= 10; ch /= 10) ++digits;
    return digits + 3;
}

// Writes "&#N;" for ch at out; returns where it ends.
char* putReference(char* out, char32_t ch) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + ch % 10);
        ch /= 10;
    } while (ch != 0);
    *out++ = '&';
    *out++ = '#';
    while (n > 0) *out++ = digits[--n];
    *out++ = ';';
    return out;
}

// The character at p, whose first byte is 0x80 or more, as DecodeUtf8Char reads it: its
// length, or 0 when the bytes there are no valid, shortest-form character.
inline size_t readChar(const unsigned char* p, const unsigned char* end, char32_t& ch) {
    const unsigned b0 = p[0];
    const auto next = [](unsigned b) { return (b & 0xC0) == 0x80; };
    const auto avail = static_cast<size_t>(end - p);
    if (b0 < 0xC2) return 0;  // a byte that goes on a character, or the start of an overlong one
    if (b0 < 0xE0) {
        if (avail < 2 || !next(p[1])) return 0;
        ch = (char32_t{b0 & 0x1F} << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (b0 < 0xF0) {
        if (avail < 3 || !next(p[1]) || !next(p[2])) return 0;
        ch = (char32_t{b0 & 0x0F} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3F);
        return ch < 0x800 || (ch >= 0xD800 && ch <= 0xDFFF) ? 0 : 3;
    }
    if (b0 < 0xF5) {
        if (avail < 4 || !next(p[1]) || !next(p[2]) || !next(p[3])) return 0;
        ch = (char32_t{b0 & 0x07} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
             (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3F);
        return ch < 0x10000 || ch > 0x10FFFF ? 0 : 4;
    }
    return 0;
}

// Decodes the character at p (its first byte 0x80 or more) to out as Utf8ToCp1251 does: its
// byte, its reference, or, when it is no UTF-8, the byte at p as it is. Returns where the
// next character begins.
inline const unsigned char* decodeChar(const unsigned char* p, const unsigned char* end, char*& out,
                                       size_t& references) {
    char32_t ch = 0;
    const size_t length = readChar(p, end, ch);
    if (length == 0) {
        *out++ = static_cast<char>(*p);
        return p + 1;
    }
    const int byte = byteOf(ch);
    if (byte >= 0) {
        *out++ = static_cast<char>(byte);
    } else {
        out = putReference(out, ch);
        ++references;
    }
    return p + length;
}

// The bits set in each byte.
constexpr auto kBitCounts = [] {
    std::array<unsigned char, 256> counts{};
    for (unsigned m = 0; m < 256; ++m)
        for (unsigned k = 0; k < 8; ++k) counts[m] += (m >> k) & 1;
    return counts;
}();

#if defined(__SSE2__)
// Sixteen bytes of UTF-8 read at once. Those that hold only ASCII and the letters of two bytes
// that Russian is written with (А to я: D0 90 to D1 8F; Ё, ё: D0 81, D1 91) are taken as a
// block whole: keep has a bit for each byte that begins a character, and a letter that begins
// at the last byte is read with its second byte, the first of the next block (carry). Up to
// any other byte, only the characters before it are taken: length is how many bytes they are.
// The decoded byte of each character taken stands where it begins.
struct Block {
    __m128i bytes, next;  // the sixteen bytes, and those one on
    unsigned ascii = 0, letters = 0, keep = 0, length = 16;
    unsigned carry = 0;  // the last byte begins a letter

    // Reads p[0, 17); carried: p[0] is the second byte of a letter begun before.
    Block(const unsigned char* p, unsigned carried)
        : bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
          next(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1))) {
        ascii = ~static_cast<unsigned>(_mm_movemask_epi8(bytes)) & 0xFFFF;
        if (ascii == 0xFFFF && carried == 0) {
            keep = 0xFFFF;
            return;
        }
        // As signed bytes: 0x80 to 0xBF are -128 to -65, 0x90 to 0xBF are -112 to -65.
        const __m128i isD0 = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xD0)));
        const __m128i isD1 = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xD1)));
        const __m128i tail = _mm_cmplt_epi8(bytes, _mm_set1_epi8(-64));
        const __m128i nextHigh = _mm_and_si128(_mm_cmpgt_epi8(next, _mm_set1_epi8(-113)),
                                               _mm_cmplt_epi8(next, _mm_set1_epi8(-64)));
        const __m128i nextLow = _mm_cmplt_epi8(next, _mm_set1_epi8(-112));
        const __m128i yo = _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0x81)));
        const __m128i smallYo = _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0x91)));
        const __m128i letter = _mm_or_si128(_mm_and_si128(isD0, _mm_or_si128(nextHigh, yo)),
                                            _mm_and_si128(isD1, _mm_or_si128(nextLow, smallYo)));
        letters = static_cast<unsigned>(_mm_movemask_epi8(letter));
        const auto tails = static_cast<unsigned>(_mm_movemask_epi8(tail));
        // Every second byte of a letter follows its first, and nothing else is there.
        const unsigned bad =
            (~(ascii | letters | tails) | (tails ^ (((letters << 1) | carried) & 0xFFFF))) & 0xFFFF;
        if (bad == 0) {
            keep = ascii | letters;
            carry = letters >> 15;
            return;
        }
        // No letter begins right before the first bad byte: its second byte would be good.
        length = static_cast<unsigned>(__builtin_ctz(bad));
        keep = (ascii | letters) & ((1u << length) - 1);
    }

    // The Windows-1251 bytes: a letter's at its first byte (0xC0 + its place from А, Ё 0xA8,
    // ё 0xB8), ASCII as it is.
    __m128i decoded() const {
        if (ascii == 0xFFFF) return bytes;
        const __m128i isD1 = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xD1)));
        // D0 9x..BF: 0xB0 + the low six bits; D1 8x: 0xF0 + them.
        const __m128i base = _mm_or_si128(_mm_set1_epi8(static_cast<char>(0xB0)),
                                          _mm_and_si128(isD1, _mm_set1_epi8(0x40)));
        __m128i letter = _mm_add_epi8(base, _mm_and_si128(next, _mm_set1_epi8(0x3F)));
        const __m128i yo = _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0x81)));
        const __m128i smallYo = _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0x91)));
        const auto pick = [](__m128i where, __m128i a, __m128i b) {
            return _mm_or_si128(_mm_and_si128(where, a), _mm_andnot_si128(where, b));
        };
        letter = pick(_mm_andnot_si128(isD1, yo), _mm_set1_epi8(static_cast<char>(0xA8)), letter);
        letter = pick(_mm_and_si128(isD1, smallYo), _mm_set1_epi8(static_cast<char>(0xB8)), letter);
        const __m128i isAscii = _mm_cmpgt_epi8(bytes, _mm_set1_epi8(-1));
        return pick(isAscii, bytes, letter);
    }

    // Writes the decoded bytes of the characters kept (those of kept, a part of keep) to out,
    // which has sixteen bytes of room; returns where they end.
    char* put(char* out, unsigned kept) const {
        const __m128i d = decoded();
        if (kept == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), d);
            return out + 16;
        }
        alignas(16) unsigned char b[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(b), d);
        for (unsigned k = 0; k < 16; ++k) {
            *out = static_cast<char>(b[k]);
            out += (kept >> k) & 1;
        }
        return out;
    }
};

// For each mask of eight bits: the places of its bits in order, then zeros.
constexpr auto kKeptPlaces = [] {
    std::array<std::array<unsigned char, 8>, 256> places{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned n = 0;
        for (unsigned k = 0; k < 8; ++k)
            if ((m >> k) & 1) places[m][n++] = static_cast<unsigned char>(k);
    }
    return places;
}();

// Block::put with SSSE3's byte shuffle: each half of the block's bytes is packed at once by
// the places of the bytes it keeps.
[[gnu::target("ssse3")]] inline char* putShuffled(const Block& block, char* out, unsigned kept) {
    const __m128i d = block.decoded();
    const unsigned low = kept & 0xFF, high = kept >> 8;
    std::uint64_t places[2];
    std::memcpy(&places[0], kKeptPlaces[low].data(), 8);
    std::memcpy(&places[1], kKeptPlaces[high].data(), 8);
    places[1] += 0x0808080808080808u;  // the high half's places count from 8
    const __m128i order =
        _mm_set_epi64x(static_cast<long long>(places[1]), static_cast<long long>(places[0]));
    const __m128i packed = _mm_shuffle_epi8(d, order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    out += kBitCounts[low];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(packed, packed));
    return out + kBitCounts[high];
}

// Whether this processor has SSSE3.
bool hasShuffle() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}

// Whether this processor has AVX2.
bool hasWideBlocks() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// The high bits of the thirty-two bytes of m.
[[gnu::target("avx2")]] inline std::uint32_t wideMask(__m256i m) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}

// The bytes of a where where is set, those of b elsewhere.
[[gnu::target("avx2")]] inline __m256i widePick(__m256i where, __m256i a, __m256i b) {
    return _mm256_or_si256(_mm256_and_si256(where, a), _mm256_andnot_si256(where, b));
}

// A Block of thirty-two bytes with AVX2, when they all make whole characters of ASCII and
// Russian letters: decodes them to out (thirty-two bytes of room) and goes past them, the
// carry as Block's. False, changing nothing, when any other byte is among them.
[[gnu::target("avx2")]] inline bool putWideBlock(const unsigned char*& p, char*& out,
                                                 unsigned& carry) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const std::uint32_t ascii = ~wideMask(bytes);
    if (ascii == 0xFFFFFFFFu && carry == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
        out += 32;
        p += 32;
        return true;
    }
    const __m256i isD0 = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0xD0)));
    const __m256i isD1 = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0xD1)));
    const __m256i tail = _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), bytes);
    const __m256i nextHigh = _mm256_and_si256(_mm256_cmpgt_epi8(next, _mm256_set1_epi8(-113)),
                                              _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), next));
    const __m256i nextLow = _mm256_cmpgt_epi8(_mm256_set1_epi8(-112), next);
    const __m256i yo = _mm256_cmpeq_epi8(next, _mm256_set1_epi8(static_cast<char>(0x81)));
    const __m256i smallYo = _mm256_cmpeq_epi8(next, _mm256_set1_epi8(static_cast<char>(0x91)));
    const __m256i letter =
        _mm256_or_si256(_mm256_and_si256(isD0, _mm256_or_si256(nextHigh, yo)),
                        _mm256_and_si256(isD1, _mm256_or_si256(nextLow, smallYo)));
    const std::uint32_t letters = wideMask(letter), tails = wideMask(tail);
    if ((~(ascii | letters | tails) | (tails ^ ((letters << 1) | carry))) != 0) return false;
    const __m256i base = _mm256_or_si256(_mm256_set1_epi8(static_cast<char>(0xB0)),
                                         _mm256_and_si256(isD1, _mm256_set1_epi8(0x40)));
    __m256i decoded = _mm256_add_epi8(base, _mm256_and_si256(next, _mm256_set1_epi8(0x3F)));
    decoded =
        widePick(_mm256_andnot_si256(isD1, yo), _mm256_set1_epi8(static_cast<char>(0xA8)), decoded);
    decoded = widePick(_mm256_and_si256(isD1, smallYo), _mm256_set1_epi8(static_cast<char>(0xB8)),
                       decoded);
    decoded = widePick(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(-1)), bytes, decoded);
    // Each eight bytes packed by the places of those kept, within its half of the register.
    const std::uint32_t keep = ascii | letters;
    std::uint64_t places[4];
    for (int k = 0; k < 4; ++k) {
        std::memcpy(&places[k], kKeptPlaces[(keep >> (8 * k)) & 0xFF].data(), 8);
        if (k % 2) places[k] += 0x0808080808080808u;
    }
    const __m256i order =
        _mm256_set_epi64x(static_cast<long long>(places[3]), static_cast<long long>(places[2]),
                          static_cast<long long>(places[1]), static_cast<long long>(places[0]));
    const __m256i packed = _mm256_shuffle_epi8(decoded, order);
    const __m128i halves[2] = {_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1)};
    for (int h = 0; h < 2; ++h) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), halves[h]);
        out += kBitCounts[(keep >> (16 * h)) & 0xFF];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(halves[h], halves[h]));
        out += kBitCounts[(keep >> (16 * h + 8)) & 0xFF];
    }
    carry = letters >> 31;
    p += 32;
    return true;
}

// A block is read where so many bytes are left.
constexpr size_t kBlockReach = 17;

#define VANTOREL_COMPRESS_TARGET gnu::target("avx2,avx512f,avx512bw,avx512vbmi2,popcnt")

// Whether this processor has AVX-512 with VBMI2's byte compress.
bool hasCompress() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("avx2");
    }();
    return has;
}

// Sixty-four bytes of b.
[[VANTOREL_COMPRESS_TARGET]] inline __m512i set(unsigned b) {
    return _mm512_set1_epi8(static_cast<char>(b));
}

// Sixty-four bytes of UTF-8 from p, and those one on, as Block reads sixteen: true when they
// all make whole characters of ASCII and Russian letters (the second byte of one begun before
// at p[0] when carry is 1), with the bytes that begin them in ascii and letters.
[[VANTOREL_COMPRESS_TARGET]] inline bool lettersOf64(__m512i bytes, __m512i next,
                                                     std::uint64_t carry, std::uint64_t& ascii,
                                                     std::uint64_t& letters, std::uint64_t& isD1) {
    ascii = ~_mm512_movepi8_mask(bytes);
    const std::uint64_t isD0 = _mm512_cmpeq_epi8_mask(bytes, set(0xD0));
    isD1 = _mm512_cmpeq_epi8_mask(bytes, set(0xD1));
    const std::uint64_t tails =
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, set(0x80)), set(0x40));
    const std::uint64_t nextHigh =
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(next, set(0x90)), set(0x30));
    const std::uint64_t nextLow =
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(next, set(0x80)), set(0x10));
    const std::uint64_t yo = _mm512_cmpeq_epi8_mask(next, set(0x81));
    const std::uint64_t smallYo = _mm512_cmpeq_epi8_mask(next, set(0x91));
    letters = (isD0 & (nextHigh | yo)) | (isD1 & (nextLow | smallYo));
    return ((~(ascii | letters | tails)) | (tails ^ ((letters << 1) | carry))) == 0;
}

// Decodes the blocks of sixty-four bytes from p that lettersOf64 takes whole, up to end, to
// out while at least sixty-four bytes of room are left before roomEnd: each block's bytes
// decoded as Block::decoded does and packed by VBMI2's compress. carry as Block's.
[[VANTOREL_COMPRESS_TARGET]] inline void decodeBlocks64(const unsigned char*& p,
                                                        const unsigned char* end, char*& out,
                                                        const char* roomEnd, unsigned& carry) {
    while (end - p >= 65 && roomEnd - out >= 64) {
        const __m512i bytes = _mm512_loadu_si512(p);
        const std::uint64_t high = _mm512_movepi8_mask(bytes);
        if (high == 0 && carry == 0) {
            _mm512_storeu_si512(out, bytes);
            out += 64;
            p += 64;
            continue;
        }
        const __m512i next = _mm512_loadu_si512(p + 1);
        std::uint64_t ascii, letters, isD1;
        if (!lettersOf64(bytes, next, carry, ascii, letters, isD1)) break;
        // D0 9x..BF: 0xB0 + the low six bits of the second byte; D1 8x: 0xF0 + them.
        __m512i decoded = _mm512_add_epi8(_mm512_mask_blend_epi8(isD1, set(0xB0), set(0xF0)),
                                          _mm512_and_si512(next, set(0x3F)));
        const std::uint64_t yo = _mm512_cmpeq_epi8_mask(next, set(0x81));
        const std::uint64_t smallYo = _mm512_cmpeq_epi8_mask(next, set(0x91));
        decoded = _mm512_mask_mov_epi8(decoded, yo & ~isD1, set(0xA8));
        decoded = _mm512_mask_mov_epi8(decoded, smallYo & isD1, set(0xB8));
        decoded = _mm512_mask_mov_epi8(decoded, ascii, bytes);
        const std::uint64_t keep = ascii | letters;
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, decoded));
        out += __builtin_popcountll(keep);
        carry = static_cast<unsigned>(letters >> 63);
        p += 64;
    }
}

// Surveys the blocks of sixty-four bytes from p before to (with the byte after each readable
// before end) that lettersOf64 takes whole, as surveyRange does sixteen at a time.
template <class Blocks>
[[VANTOREL_COMPRESS_TARGET]] const unsigned char* surveyBlocks64(const unsigned char* p,
                                                                 const unsigned char* to,
                                                                 const unsigned char* end,
                                                                 unsigned& carry, size_t& decoded,
                                                                 bool& multiByte, Blocks& blocks) {
    std::uint64_t letterBits = 0;
    while (to - p >= 64 && end - p >= 65) {
        const __m512i bytes = _mm512_loadu_si512(p);
        std::uint64_t keep = ~std::uint64_t{0};
        if (_mm512_movepi8_mask(bytes) != 0 || carry != 0) {
            std::uint64_t ascii, letters, isD1;
            if (!lettersOf64(bytes, _mm512_loadu_si512(p + 1), carry, ascii, letters, isD1)) break;
            keep = ascii | letters;
            letterBits |= letters;
            carry = static_cast<unsigned>(letters >> 63);
        }
        decoded += static_cast<size_t>(__builtin_popcountll(keep));
        for (int k = 0; k < 4; ++k)
            blocks.add(p + 16 * k, static_cast<unsigned>(keep >> (16 * k)) & 0xFFFF);
        p += 64;
    }
    multiByte |= letterBits != 0;
    return p;
}
#endif

using cp1251_detail::DecodePath;

// DecodeUtf8 the way path says.
template <DecodePath kPath>
[[gnu::always_inline]] inline Utf8Decoding decodeUtf8(std::string_view utf8, char* out, size_t room,
                                                      size_t readable) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = begin + utf8.size();
    const auto* p = begin;
    char* o = out;
    char* const last = out + room - kDecodeSlack;  // no step starts past it
    size_t references = 0;
    while (p < end && o <= last) {
#if defined(__SSE2__)
        if constexpr (kPath != DecodePath::Portable) {
            unsigned carry = 0;
            if constexpr (kPath == DecodePath::Compress)
                decodeBlocks64(p, end, o, out + room, carry);
            if constexpr (kPath >= DecodePath::Wide) {
                while (end - p >= static_cast<std::ptrdiff_t>(2 * kBlockReach - 1) && o <= last)
                    if (!putWideBlock(p, o, carry)) break;
            }
            while (end - p >= static_cast<std::ptrdiff_t>(kBlockReach) && o <= last) {
                const Block block(p, carry);
                if constexpr (kPath >= DecodePath::Shuffle)
                    o = putShuffled(block, o, block.keep);
                else
                    o = block.put(o, block.keep);
                p += block.length;
                carry = block.carry;
                if (block.length < 16) break;
            }
            p += carry;  // the second byte of a letter put already
            if (p >= end || o > last) break;
            // The last bytes, fewer than seventeen, as a block too where more may be read, but
            // for a character that the end cuts off.
            const auto span = static_cast<unsigned>(end - p);
            if (span <= 16 && static_cast<size_t>(p - begin) + kBlockReach <= readable) {
                const Block block(p, 0);
                if (block.length >= span && ((block.letters >> (span - 1)) & 1) == 0) {
                    const unsigned kept = block.keep & ((1u << span) - 1);
                    if constexpr (kPath >= DecodePath::Shuffle)
                        o = putShuffled(block, o, kept);
                    else
                        o = block.put(o, kept);
                    p = end;
                    break;
                }
            }
        }
#endif
        if (*p < 0x80)
            *o++ = static_cast<char>(*p++);
        else
            p = decodeChar(p, end, o, references);
    }
    return {static_cast<size_t>(p - begin), static_cast<size_t>(o - out), references};
}

#if defined(__SSE2__)
[[gnu::target("ssse3")]] Utf8Decoding decodeUtf8Shuffled(std::string_view utf8, char* out,
                                                         size_t room, size_t readable) {
    return decodeUtf8<DecodePath::Shuffle>(utf8, out, room, readable);
}

[[gnu::target("avx2")]] Utf8Decoding decodeUtf8Wide(std::string_view utf8, char* out, size_t room,
                                                    size_t readable) {
    return decodeUtf8<DecodePath::Wide>(utf8, out, room, readable);
}

[[VANTOREL_COMPRESS_TARGET]] Utf8Decoding decodeUtf8Compress(std::string_view utf8, char* out,
                                                             size_t room, size_t readable) {
    return decodeUtf8<DecodePath::Compress>(utf8, out, room, readable);
}
#endif

// The best way this build and this processor have.
DecodePath bestPath() {
#if defined(__SSE2__)
    if (hasCompress() && hasShuffle()) return DecodePath::Compress;
    if (hasWideBlocks() && hasShuffle()) return DecodePath::Wide;
    return hasShuffle() ? DecodePath::Shuffle : DecodePath::Sse2;
#else
    return DecodePath::Portable;
#endif
}

// Where a survey counts the decoded bytes of each block of 2^shift bytes (SurveyUtf8Blocks),
// by where each character begins.
struct BlockCounts {
    const unsigned char* base;  // where the first block begins
    unsigned shift;
    std::uint16_t* counts;

    // The characters that begin at the bits of keep, a mask of the sixteen bytes from p.
    void add(const unsigned char* p, unsigned keep) {
        const auto at = static_cast<size_t>(p - base);
        const size_t k = at >> shift;
        const size_t left = ((k + 1) << shift) - at;  // bytes of the block from p
        if (left >= 16) {
            counts[k] = static_cast<std::uint16_t>(counts[k] + kBitCounts[keep & 0xFF] +
                                                   kBitCounts[keep >> 8]);
            return;
        }
        const unsigned low = keep & ((1u << left) - 1), high = keep >> left;
        counts[k] =
            static_cast<std::uint16_t>(counts[k] + kBitCounts[low & 0xFF] + kBitCounts[low >> 8]);
        counts[k + 1] = static_cast<std::uint16_t>(counts[k + 1] + kBitCounts[high & 0xFF] +
                                                   kBitCounts[high >> 8]);
    }
    // A character of decoded bytes that begins at p.
    void add(const unsigned char* p, size_t decoded) {
        std::uint16_t& count = counts[static_cast<size_t>(p - base) >> shift];
        count = static_cast<std::uint16_t>(count + decoded);
    }
};

// A survey that counts no blocks.
struct NoBlockCounts {
    void add(const unsigned char*, unsigned) {}
    void add(const unsigned char*, size_t) {}
};

// Surveys the characters that begin in [p, to), p where one begins, counting them in blocks
// as well; see SurveyUtf8Range. Only the portable path reads them one at a time.
template <Utf8Reading kReading, DecodePath kPath, class Blocks = NoBlockCounts>
const unsigned char* surveyRange(const unsigned char* p, const unsigned char* to,
                                 const unsigned char* end, Utf8Survey& survey, Blocks blocks = {}) {
    size_t decoded = 0;
    bool multiByte = false;
    while (p < to) {
#if defined(__SSE2__)
        if constexpr (kPath != DecodePath::Portable) {
            unsigned carry = 0;
            if constexpr (kPath == DecodePath::Compress)
                p = surveyBlocks64(p, to, end, carry, decoded, multiByte, blocks);
            while (to - p >= 16 && end - p >= static_cast<std::ptrdiff_t>(kBlockReach)) {
                const Block block(p, carry);
                decoded += kBitCounts[block.keep & 0xFF] + kBitCounts[block.keep >> 8];
                blocks.add(p, block.keep);
                multiByte |= block.letters != 0;
                p += block.length;
                carry = block.carry;
                if (block.length < 16) break;
            }
            p += carry;  // the second byte of a letter counted already
            if (p >= to) break;
            // The last bytes before to, fewer than sixteen, are read as a block too: only the
            // characters that begin before to count.
            const auto span = static_cast<unsigned>(to - p);
            if (span < 16 && end - p >= static_cast<std::ptrdiff_t>(kBlockReach)) {
                const Block block(p, 0);
                if (block.length >= span) {
                    const unsigned within = (1u << span) - 1;
                    const unsigned keep = block.keep & within;
                    decoded += kBitCounts[keep & 0xFF] + kBitCounts[keep >> 8];
                    blocks.add(p, keep);
                    multiByte |= (block.letters & within) != 0;
                    p = to + ((block.letters >> (span - 1)) & 1);
                    break;
                }
            }
        }
#endif
        if (*p < 0x80) {
            ++decoded;
            blocks.add(p, size_t{1});
            ++p;
            continue;
        }
        char32_t ch = 0;
        const size_t length = readChar(p, end, ch);
        if (length == 0) {
            survey.valid = false;
            if (kReading == Utf8Reading::Strict) break;
            ++decoded;
            blocks.add(p, size_t{1});
            ++p;
            continue;
        }
        multiByte = true;
        const size_t size = byteOf(ch) >= 0 ? 1 : referenceLength(ch);
        decoded += size;
        blocks.add(p, size);
        p += length;
    }
    survey.decoded += decoded;
    survey.multiByte |= multiByte;
    return p;
}

// The surveys go sixteen bytes at a time where the build has SSE2, sixty-four where the
// processor has AVX-512 and VBMI2 besides.
template <Utf8Reading kReading, class Blocks = NoBlockCounts>
const unsigned char* surveyBest(const unsigned char* p, const unsigned char* to,
                                const unsigned char* end, Utf8Survey& survey, Blocks blocks = {}) {
#if defined(__SSE2__)
    if (hasCompress())
        return surveyRange<kReading, DecodePath::Compress>(p, to, end, survey, blocks);
    return surveyRange<kReading, DecodePath::Sse2>(p, to, end, survey, blocks);
#else
    return surveyRange<kReading, DecodePath::Portable>(p, to, end, survey, blocks);
#endif
}

// Where a part that is to begin near at begins: the first byte from at on that begins a
// character (a byte that goes on one never does, and a decoder reaches every other byte).
size_t partStartFrom(std::string_view bytes, size_t at) {
    while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// Runs work(k) for k from 0 to count on up to threads threads, this one among them.
template <class Work>
void shareOut(size_t count, unsigned threads, const Work& work) {
    if (count == 0) return;
    std::atomic<size_t> next{0};
    const auto take = [&] {
        for (size_t k; (k = next.fetch_add(1)) < count;) work(k);
    };
    const size_t helpers = std::min<size_t>(std::max(threads, 1u), count) - 1;
    const Threads pool = StartThreads(helpers, take);
    take();
}

}  // namespace

// The index i must be inside s, as s[i] is read unchecked. After a return of 0, ch may be unset or
// half built and must not be used.
size_t DecodeUtf8Char(std::string_view s, size_t i, char32_t& ch) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len;
    char32_t min;
    if (b0 < 0x80) {
        ch = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, ch = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, ch = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, ch = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A character cut off by the end of s is refused before its missing bytes are read.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        ch = (ch << 6) | (b & 0x3F);
    }
    // A value below min was written longer than needed: C1 81 decodes to 0x41, under the 0x80 of
    // two-byte forms. Surrogates and values past the last code point are refused too.
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
    return len;
}

// The value is not checked here, so callers must pass a valid code point. U+0416 gives 0xC0 | 0x10
// and 0x80 | 0x16, the bytes D0 96.
void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

unsigned char FoldCase(unsigned char byte) { return kFold.lower[byte]; }

namespace {

// The UTF-8 of each Windows-1251 byte: its length, then its bytes.
constexpr auto kUtf8OfByte = [] {
    std::array<std::array<unsigned char, 4>, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        const char32_t ch = Cp1251ToUnicode(static_cast<unsigned char>(b));
        auto& u = table[b];
        if (ch < 0x80) {
            u = {1, static_cast<unsigned char>(ch), 0, 0};
        } else if (ch < 0x800) {
            u = {2, static_cast<unsigned char>(0xC0 | (ch >> 6)),
                 static_cast<unsigned char>(0x80 | (ch & 0x3F)), 0};
        } else {
            u = {3, static_cast<unsigned char>(0xE0 | (ch >> 12)),
                 static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F)),
                 static_cast<unsigned char>(0x80 | (ch & 0x3F))};
        }
    }
    return table;
}();

// Writes the UTF-8 of bytes[i, to) to out, a byte at a time, stopping at stop; returns where
// it stopped.
size_t encodeBytes(const unsigned char* bytes, size_t i, size_t to, unsigned char stop,
                   char*& out) {
    for (; i < to && bytes[i] != stop; ++i) {
        const auto& u = kUtf8OfByte[bytes[i]];
        std::memcpy(out, u.data() + 1, 3);
        out += u[0];
    }
    return i;
}

#if defined(__SSE2__)
// For each mask of eight bytes that are letters: the order that packs the sixteen bytes of
// their UTF-8, each byte followed by a second one, keeping a second byte only for a letter.
constexpr auto kPairOrder = [] {
    std::array<std::array<unsigned char, 16>, 256> order{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned n = 0;
        for (unsigned k = 0; k < 8; ++k) {
            order[m][n++] = static_cast<unsigned char>(2 * k);
            if ((m >> k) & 1) order[m][n++] = static_cast<unsigned char>(2 * k + 1);
        }
    }
    return order;
}();

// EncodeCp1251Until with SSSE3: sixteen bytes of ASCII and the letters 0xC0 to 0xFF at a time,
// each byte made two (its first UTF-8 byte and a second one) and those a letter lacks packed
// out; any other block a byte at a time.
[[gnu::target("ssse3")]] size_t encodeShuffled(const unsigned char* bytes, size_t n,
                                               unsigned char stop, char*& out) {
    const __m128i stops = _mm_set1_epi8(static_cast<char>(stop));
    size_t i = 0;
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const auto ascii = ~static_cast<unsigned>(_mm_movemask_epi8(v)) & 0xFFFF;
        // As signed bytes, the letters are -64 to -1 and those from 0xF0 on -16 to -1.
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-65)),
                                             _mm_cmplt_epi8(v, _mm_setzero_si128()));
        const auto letters = static_cast<unsigned>(_mm_movemask_epi8(letter));
        const auto stopped = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, stops)));
        if ((ascii | letters) != 0xFFFF || stopped != 0) {
            const size_t at = encodeBytes(bytes, i, i + 16, stop, out);
            if (at < i + 16) return at;
            i = at;
            continue;
        }
        if (letters == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            out += 16;
            i += 16;
            continue;
        }
        // А..п (0xC0..0xEF) are D0 90..BF, р..я (0xF0..0xFF) D1 80..8F.
        const __m128i high = _mm_cmpgt_epi8(v, _mm_set1_epi8(-17));
        const __m128i lead = _mm_or_si128(
            _mm_andnot_si128(letter, v),
            _mm_and_si128(letter, _mm_sub_epi8(_mm_set1_epi8(static_cast<char>(0xD0)), high)));
        const __m128i second = _mm_sub_epi8(
            v, _mm_or_si128(_mm_set1_epi8(0x30), _mm_and_si128(high, _mm_set1_epi8(0x40))));
        const __m128i pairs[2] = {_mm_unpacklo_epi8(lead, second), _mm_unpackhi_epi8(lead, second)};
        for (int h = 0; h < 2; ++h) {
            const unsigned half = (letters >> (8 * h)) & 0xFF;
            const __m128i order =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairOrder[half].data()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(pairs[h], order));
            out += 8 + kBitCounts[half];
        }
        i += 16;
    }
    return encodeBytes(bytes, i, n, stop, out);
}
#endif

}  // namespace

size_t EncodeCp1251Until(std::string_view bytes, char stop, char* out, size_t& written) {
    const auto* const u = reinterpret_cast<const unsigned char*>(bytes.data());
    char* o = out;
    size_t at;
#if defined(__SSE2__)
    if (hasShuffle())
        at = encodeShuffled(u, bytes.size(), static_cast<unsigned char>(stop), o);
    else
#endif
        at = encodeBytes(u, 0, bytes.size(), static_cast<unsigned char>(stop), o);
    written = static_cast<size_t>(o - out);
    return at;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // Two bytes suit Cyrillic; a few characters, such as U+20AC from byte 0x88, take three, and
    // then the string may grow.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            AppendUtf8(out, Cp1251ToUnicode(b));
    }
    return out;
}

namespace cp1251_detail {

bool HasDecodePath(DecodePath path) {
    return path == DecodePath::Portable || static_cast<int>(path) <= static_cast<int>(bestPath());
}

Utf8Decoding DecodeUtf8On(DecodePath path, std::string_view utf8, char* out, size_t room,
                          size_t readable) {
    if (room < kDecodeSlack) return {};
    readable = std::max(readable, utf8.size());
    switch (path) {
#if defined(__SSE2__)
        case DecodePath::Compress:
            return decodeUtf8Compress(utf8, out, room, readable);
        case DecodePath::Wide:
            return decodeUtf8Wide(utf8, out, room, readable);
        case DecodePath::Shuffle:
            return decodeUtf8Shuffled(utf8, out, room, readable);
        case DecodePath::Sse2:
            return decodeUtf8<DecodePath::Sse2>(utf8, out, room, readable);
#endif
        default:
            return decodeUtf8<DecodePath::Portable>(utf8, out, room, readable);
    }
}

size_t SurveyUtf8RangeOn(DecodePath path, std::string_view bytes, size_t from, size_t to,
                         Utf8Survey& survey) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    to = std::min(to, bytes.size());
    const unsigned char* stop =
#if defined(__SSE2__)
        path == DecodePath::Compress ? surveyRange<Utf8Reading::Strict, DecodePath::Compress>(
                                           begin + from, begin + to, end, survey)
        : path != DecodePath::Portable ? surveyRange<Utf8Reading::Strict, DecodePath::Sse2>(
                                             begin + from, begin + to, end, survey)
                                       :
#endif
                                       surveyRange<Utf8Reading::Strict, DecodePath::Portable>(
                                           begin + from, begin + to, end, survey);
    return static_cast<size_t>(stop - begin);
}

}  // namespace cp1251_detail

Utf8Decoding DecodeUtf8(std::string_view utf8, char* out, size_t room, size_t readable) {
    static const DecodePath path = bestPath();
    return cp1251_detail::DecodeUtf8On(path, utf8, out, room, readable);
}

void AppendUtf8AsCp1251(std::string_view utf8, std::string& out) {
    size_t at = out.size();
    // Most text is no longer in Windows-1251 than in UTF-8; only references make it longer.
    out.resize(at + utf8.size() + kDecodeSlack);
    for (;;) {
        const Utf8Decoding d = DecodeUtf8(utf8, out.data() + at, out.size() - at);
        at += d.written;
        utf8.remove_prefix(d.read);
        if (utf8.empty()) break;
        out.resize(out.size() + 2 * utf8.size() + kDecodeSlack);
    }
    out.resize(at);
}

void DecodedUtf8::append(std::string_view utf8) {
    for (;;) {
        if (capacity_ - size_ < utf8.size() + kDecodeSlack)
            grow(size_ + utf8.size() + utf8.size() / 2 + kDecodeSlack);
        const Utf8Decoding d = DecodeUtf8(utf8, data_.get() + size_, capacity_ - size_);
        size_ += d.written;
        utf8.remove_prefix(d.read);
        if (utf8.empty()) return;
        grow(capacity_ + 2 * utf8.size() + kDecodeSlack);  // references made it longer
    }
}

void DecodedUtf8::grow(size_t capacity) {
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    AppendUtf8AsCp1251(utf8, out);
    return out;
}

size_t SurveyUtf8Range(std::string_view bytes, size_t from, size_t to, Utf8Survey& survey) {
    return cp1251_detail::SurveyUtf8RangeOn(bestPath(), bytes, from, to, survey);
}

size_t SurveyUtf8Blocks(std::string_view bytes, size_t from, size_t to, size_t blocksFrom,
                        unsigned shift, std::uint16_t* counts, Utf8Survey& survey) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    to = std::min(to, bytes.size());
    const BlockCounts blocks{begin + blocksFrom, shift, counts};
    return static_cast<size_t>(
        surveyBest<Utf8Reading::Strict>(begin + from, begin + to, end, survey, blocks) - begin);
}

Utf8Parts SurveyUtf8Parts(std::string_view bytes, Utf8Reading reading, unsigned threads,
                          size_t part) {
    Utf8Parts parts;
    part = std::max<size_t>(part, 64);
    parts.starts.push_back(0);
    for (size_t at = part; at < bytes.size(); at += part) {
        const size_t start = partStartFrom(bytes, at);
        if (start >= bytes.size()) break;
        if (start > parts.starts.back()) parts.starts.push_back(start);
    }
    parts.starts.push_back(bytes.size());
    const size_t count = parts.starts.size() - 1;
    std::vector<Utf8Survey> surveys(count);
    std::vector<size_t> ends(count);
    std::atomic<bool> invalid{false};
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    shareOut(count, threads, [&](size_t k) {
        // Once a byte that is no UTF-8 is found, a strict survey has its answer.
        if (reading == Utf8Reading::Strict && invalid.load(std::memory_order_relaxed)) {
            surveys[k].valid = false;
            return;
        }
        const unsigned char* from = begin + parts.starts[k];
        const unsigned char* to = begin + parts.starts[k + 1];
        const unsigned char* stop =
            reading == Utf8Reading::Strict
                ? surveyBest<Utf8Reading::Strict>(from, to, end, surveys[k])
                : surveyBest<Utf8Reading::Lenient>(from, to, end, surveys[k]);
        ends[k] = static_cast<size_t>(stop - begin);
        if (!surveys[k].valid) invalid.store(true, std::memory_order_relaxed);
    });
    parts.decoded.assign(count + 1, 0);
    for (size_t k = 0; k < count; ++k) {
        const Utf8Survey& s = surveys[k];
        // A part ends where the next begins, unless bytes that go on no character lie between.
        const bool joined = ends[k] == parts.starts[k + 1];
        parts.survey.valid = parts.survey.valid && s.valid && joined;
        parts.survey.multiByte |= s.multiByte;
        parts.decoded[k + 1] = parts.decoded[k] + s.decoded;
    }
    parts.survey.decoded = parts.decoded.back();
    return parts;
}

Utf8Survey SurveyUtf8(std::string_view bytes, unsigned threads) {
    if (threads <= 1) {
        Utf8Survey survey;
        SurveyUtf8Range(bytes, 0, bytes.size(), survey);
        return survey;
    }
    return SurveyUtf8Parts(bytes, Utf8Reading::Strict, threads).survey;
}

std::string DecodeUtf8Parts(std::string_view bytes, const Utf8Parts& parts, unsigned threads) {
    std::string out;
    out.reserve(parts.decoded.back() + kDecodeSlack);
    AdviseHugePages(out);
    out.resize(parts.decoded.back() + kDecodeSlack);
    const size_t count = parts.starts.size() - 1;
    shareOut(count, threads, [&](size_t k) {
        const std::string_view from =
            bytes.substr(parts.starts[k], parts.starts[k + 1] - parts.starts[k]);
        // Each part's text goes into its own room, which the decoder never writes past; the
        // last characters, for which it wants more room than is left, go through a buffer.
        char* const at = out.data() + parts.decoded[k];
        const size_t room = parts.decoded[k + 1] - parts.decoded[k];
        char spare[2 * kDecodeSlack];
        const Utf8Decoding d = DecodeUtf8(from, at, room);
        size_t written = d.written;
        std::string_view rest = from.substr(d.read);
        while (!rest.empty()) {
            const Utf8Decoding more = DecodeUtf8(rest, spare, sizeof spare);
            std::copy_n(spare, more.written, at + written);
            written += more.written;
            rest.remove_prefix(more.read);
        }
    });
    out.resize(parts.decoded.back());
    return out;
}

bool IsMultiByteUtf8(std::string_view bytes) {
    const Utf8Survey survey = SurveyUtf8(bytes);
    return survey.valid && survey.multiByte;
}

}  // namespace vantorel
