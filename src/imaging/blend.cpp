// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/blend.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define VANTREL_BLEND_X86 1
#include <immintrin.h>
#endif

namespace blend {

namespace {

// Mul of each byte, the four channels at once in 16-bit fields of a
// 64-bit word (blue, red in the low half; green, alpha in the high half).
constexpr std::uint32_t MulPixel(std::uint32_t x, std::uint32_t a)
{
    constexpr std::uint64_t Fields = 0x00ff00ff00ff00ffull;
    std::uint64_t t = ((std::uint64_t(x) | std::uint64_t(x) << 24) & Fields) * a;
    t = ((t + ((t >> 8) & Fields) + 0x0080008000800080ull) >> 8) & Fields;
    return std::uint32_t(t) | std::uint32_t(t >> 24);
}

// Mul(c, a) in one multiply: t + t div 256 = (257 t) div 256, so (nested
// floors) Mul(c, a) = (257 t + 32768) div 65536 = (c x 257a + 32768) div
// 65536. The kernels take the high half of the 16-bit product (256 c) x 257a,
// which is (257 t) div 256 in 8.8 fixed point; adding 128 and keeping its
// high byte rounds it as Mul does. Exact for every c and a below 256.
constexpr std::uint8_t MulExact(std::uint8_t c, std::uint16_t a257)
{
    const auto high = static_cast<std::uint16_t>((std::uint32_t(c) << 8) * a257 >> 16);
    return static_cast<std::uint8_t>((high + 128) >> 8);
}

// Sixteen pixels in three passes over fixed-length local arrays, which the
// compiler's vectoriser takes even at its cheapest (-O2): the source's bytes
// times alpha; each pixel's 257 (255 - its new alpha) for all four of its
// bytes; the bytes underneath times that, added to the source's.
constexpr std::size_t ScalarBlock = 16;

void OverBlockScalar(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over, std::uint16_t a257)
{
    constexpr std::size_t N = ScalarBlock;
    std::uint8_t s[4 * N];
    std::uint8_t d[4 * N];
    std::memcpy(s, over, sizeof s);
    std::memcpy(d, under, sizeof d);
    std::uint8_t source[4 * N];
    for (std::size_t j = 0; j < 4 * N; ++j) {
        source[j] = MulExact(s[j], a257);
    }
    std::uint32_t pixels[N];
    std::memcpy(pixels, source, sizeof pixels);
    std::uint32_t rest[2 * N]; // two 16-bit factors each, alike in every byte
    for (std::size_t p = 0; p < N; ++p) {
        std::uint32_t a = pixels[p] >> 24;
        a |= a << 8;
        a |= a << 16;
        rest[2 * p] = ~a;
        rest[2 * p + 1] = ~a;
    }
    std::uint16_t factors[4 * N];
    std::memcpy(factors, rest, sizeof factors);
    std::uint8_t result[4 * N];
    for (std::size_t j = 0; j < 4 * N; ++j) {
        result[j] = static_cast<std::uint8_t>(source[j] + MulExact(d[j], factors[j]));
    }
    std::memcpy(out, result, sizeof result);
}

void OverRowScalar(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over, std::size_t count,
                   std::uint8_t alpha)
{
    const auto a257 = static_cast<std::uint16_t>(257 * alpha);
    std::size_t i = 0;
    for (; i + ScalarBlock <= count; i += ScalarBlock) {
        std::uint32_t any = 0;
        std::uint32_t all = ~0u;
        for (std::size_t p = 0; p < ScalarBlock; ++p) {
            any |= over[i + p];
            all &= over[i + p];
        }
        if (any == 0) { // nothing to blend
            std::memmove(out + i, under + i, ScalarBlock * 4);
        } else if (alpha == 255 && all >= 0xff000000u) { // covers what lies under it
            std::memcpy(out + i, over + i, ScalarBlock * 4);
        } else {
            OverBlockScalar(out + i, under + i, over + i, a257);
        }
    }
    for (; i < count; ++i) {
        out[i] = over[i] == 0 ? under[i] : OverPixel(under[i], over[i], alpha);
    }
}

#ifdef VANTREL_BLEND_X86

// A constant alpha has a shorter form for most values: Mul(c, alpha) =
// (c x m + 16384) div 32768, the signed rounding high half of c x m, for
// some m below 32768. Each c > 0 confines m to an interval; m is the least
// value in all of them, -1 where they do not meet (alphas 191, 197, 223, 239
// and 247), which then take the exact form.
constexpr int RoundingMultiplier(int alpha)
{
    int least = 0;
    int most = 32767;
    for (int c = 1; c < 256; ++c) {
        const int t = c * alpha;
        const int q = (t + (t >> 8) + 128) >> 8;
        // q x 32768 <= c x m + 16384 < (q + 1) x 32768
        const int from = q * 32768 - 16384;
        least = std::max(least, from <= 0 ? 0 : (from + c - 1) / c);
        most = std::min(most, ((q + 1) * 32768 - 16385) / c);
    }
    return least <= most ? least : -1;
}

constexpr std::array<std::int16_t, 256> RoundingMultipliers = [] {
    std::array<std::int16_t, 256> table{};
    for (int alpha = 0; alpha < 256; ++alpha) {
        table[std::size_t(alpha)] = static_cast<std::int16_t>(RoundingMultiplier(alpha));
    }
    return table;
}();
static_assert(RoundingMultipliers[128] >= 0 && RoundingMultipliers[191] < 0);

// How a kernel scales the source by the constant alpha: not at all (alpha
// 255), by the rounding multiplier, or by 257 alpha in the exact form.
enum class Source : std::uint8_t { Opaque, Rounded, Exact };

Source SourceFor(std::uint8_t alpha)
{
    return alpha == 255 ? Source::Opaque : RoundingMultipliers[alpha] >= 0 ? Source::Rounded : Source::Exact;
}

// The 16-bit factor the kernels multiply the source by.
std::int16_t SourceFactor(Source kind, std::uint8_t alpha)
{
    return kind == Source::Rounded ? RoundingMultipliers[alpha] : static_cast<std::int16_t>(257 * alpha);
}

// Mul of each byte of x by the alpha a of its 16-bit lane, the lane holding
// 257a (both lanes of a pixel the same).
inline __m128i MulSse2(__m128i x, __m128i a257)
{
    const __m128i high = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i rb = _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(x, 8), a257), half), 8);
    const __m128i ag = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(x, high), a257), half);
    return _mm_or_si128(rb, _mm_and_si128(ag, high));
}

// SSE2 has no rounding high-half multiply: a Rounded source takes the exact
// form.
template <Source Kind>
void OverRowSse2(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over, std::size_t count,
                 std::uint8_t alpha)
{
    const __m128i factor = _mm_set1_epi16(static_cast<std::int16_t>(257 * alpha));
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
        auto* to = reinterpret_cast<__m128i*>(out + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) { // nothing to blend
            _mm_storeu_si128(to, _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i)));
            continue;
        }
        if (Kind == Source::Opaque && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphas), alphas)) == 0xffff) {
            _mm_storeu_si128(to, s); // covers what lies under it
            continue;
        }
        const __m128i source = Kind == Source::Opaque ? s : MulSse2(s, factor);
        // 257 (255 - the source alpha) in both lanes of each pixel.
        __m128i rest = _mm_mullo_epi16(_mm_srli_epi32(source, 24), _mm_set1_epi16(257));
        rest = _mm_xor_si128(_mm_or_si128(rest, _mm_slli_epi32(rest, 16)), ones);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        _mm_storeu_si128(to, _mm_add_epi8(source, MulSse2(d, rest)));
    }
    OverRowScalar(out + i, under + i, over + i, count - i, alpha);
}

void OverRowSse2(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over, std::size_t count,
                 std::uint8_t alpha)
{
    if (alpha == 255) {
        return OverRowSse2<Source::Opaque>(out, under, over, count, alpha);
    }
    OverRowSse2<Source::Exact>(out, under, over, count, alpha);
}

#define VANTREL_AVX2 __attribute__((target("avx2")))

VANTREL_AVX2 inline __m256i MulAvx2(__m256i x, __m256i a257)
{
    const __m256i high = _mm256_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(x, 8), a257), half), 8);
    const __m256i ag = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(x, high), a257), half);
    return _mm256_blendv_epi8(rb, ag, high);
}

// Mul of each byte of x by the constant alpha whose rounding multiplier m
// fills every lane.
VANTREL_AVX2 inline __m256i MulRoundedAvx2(__m256i x, __m256i m)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    const __m256i rb = _mm256_mulhrs_epi16(_mm256_and_si256(x, low), m);
    const __m256i ag = _mm256_mulhrs_epi16(_mm256_srli_epi16(x, 8), m);
    return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
}

template <Source Kind>
VANTREL_AVX2 void OverRowAvx2(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over,
                              std::size_t count, std::uint8_t alpha)
{
    const __m256i factor = _mm256_set1_epi16(SourceFactor(Kind, alpha));
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i ones = _mm256_set1_epi32(-1);
    // A pixel's alpha byte into all four of its bytes.
    const __m256i spread = _mm256_setr_epi32(0x03030303, 0x07070707, 0x0b0b0b0b, 0x0f0f0f0f, //
                                             0x03030303, 0x07070707, 0x0b0b0b0b, 0x0f0f0f0f);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
        auto* to = reinterpret_cast<__m256i*>(out + i);
        if (_mm256_testz_si256(s, s)) { // nothing to blend
            _mm256_storeu_si256(to, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i)));
            continue;
        }
        if (Kind == Source::Opaque && _mm256_testc_si256(s, alphas)) {
            _mm256_storeu_si256(to, s); // covers what lies under it
            continue;
        }
        const __m256i source = Kind == Source::Opaque    ? s
                               : Kind == Source::Rounded ? MulRoundedAvx2(s, factor)
                                                         : MulAvx2(s, factor);
        // 257 (255 - the source alpha) in both lanes of each pixel.
        const __m256i rest = _mm256_xor_si256(_mm256_shuffle_epi8(source, spread), ones);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
        _mm256_storeu_si256(to, _mm256_add_epi8(source, MulAvx2(d, rest)));
    }
    OverRowSse2<Kind == Source::Opaque ? Source::Opaque : Source::Exact>(out + i, under + i, over + i, count - i,
                                                                         alpha);
}

#define VANTREL_AVX512 __attribute__((target("avx512f,avx512bw")))

VANTREL_AVX512 inline __m512i MulAvx512(__m512i x, __m512i a257)
{
    const __m512i high = _mm512_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m512i half = _mm512_set1_epi16(128);
    const __m512i rb = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mulhi_epu16(_mm512_slli_epi16(x, 8), a257), half), 8);
    const __m512i ag = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(x, high), a257), half);
    return _mm512_ternarylogic_epi32(rb, high, ag, 0xF8); // rb | (high & ag)
}

VANTREL_AVX512 inline __m512i MulRoundedAvx512(__m512i x, __m512i m)
{
    const __m512i low = _mm512_set1_epi32(0x00ff00ff);
    const __m512i rb = _mm512_mulhrs_epi16(_mm512_and_si512(x, low), m);
    const __m512i ag = _mm512_mulhrs_epi16(_mm512_srli_epi16(x, 8), m);
    return _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8));
}

// Pixels i to i + 15 of the row, those outside lanes neither read nor
// written.
template <Source Kind>
VANTREL_AVX512 inline void OverAvx512(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over,
                                      __mmask16 lanes, __m512i factor)
{
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i spread = _mm512_set4_epi32(0x0f0f0f0f, 0x0b0b0b0b, 0x07070707, 0x03030303);
    const __m512i s = _mm512_maskz_loadu_epi32(lanes, over);
    if (_mm512_test_epi32_mask(s, s) == 0) { // nothing to blend
        _mm512_mask_storeu_epi32(out, lanes, _mm512_maskz_loadu_epi32(lanes, under));
        return;
    }
    if (Kind == Source::Opaque && _mm512_mask_cmplt_epu32_mask(lanes, s, opaque) == 0) {
        _mm512_mask_storeu_epi32(out, lanes, s); // covers what lies under it
        return;
    }
    const __m512i source = Kind == Source::Opaque    ? s
                           : Kind == Source::Rounded ? MulRoundedAvx512(s, factor)
                                                     : MulAvx512(s, factor);
    // 257 (255 - the source alpha) in both lanes of each pixel: its alpha
    // byte in all four, inverted.
    const __m512i spreaded = _mm512_shuffle_epi8(source, spread);
    const __m512i rest = _mm512_ternarylogic_epi32(spreaded, spreaded, spreaded, 0x0F);
    const __m512i d = _mm512_maskz_loadu_epi32(lanes, under);
    _mm512_mask_storeu_epi32(out, lanes, _mm512_add_epi8(source, MulAvx512(d, rest)));
}

// Whole vectors with plain loads and stores (the compiler drops the full
// masks; masked stores cost more), the last partial one masked.
template <Source Kind>
VANTREL_AVX512 void OverRowAvx512(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over,
                                  std::size_t count, std::uint8_t alpha)
{
    const __m512i factor = _mm512_set1_epi16(SourceFactor(Kind, alpha));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        OverAvx512<Kind>(out + i, under + i, over + i, __mmask16(0xffff), factor);
    }
    if (i < count) {
        OverAvx512<Kind>(out + i, under + i, over + i, __mmask16((1u << (count - i)) - 1), factor);
    }
}

// One of a kernel's three forms, for the alpha.
template <void (*Opaque)(std::uint32_t*, const std::uint32_t*, const std::uint32_t*, std::size_t, std::uint8_t),
          void (*Rounded)(std::uint32_t*, const std::uint32_t*, const std::uint32_t*, std::size_t, std::uint8_t),
          void (*Exact)(std::uint32_t*, const std::uint32_t*, const std::uint32_t*, std::size_t, std::uint8_t)>
void BySource(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over, std::size_t count,
              std::uint8_t alpha)
{
    switch (SourceFor(alpha)) {
    case Source::Opaque: return Opaque(out, under, over, count, alpha);
    case Source::Rounded: return Rounded(out, under, over, count, alpha);
    case Source::Exact: return Exact(out, under, over, count, alpha);
    }
}

#endif // VANTREL_BLEND_X86

Kernel Widest()
{
#ifdef VANTREL_BLEND_X86
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
        return Kernel::Avx512;
    }
    return __builtin_cpu_supports("avx2") ? Kernel::Avx2 : Kernel::Sse2;
#else
    return Kernel::Scalar;
#endif
}

std::atomic<Kernel>& Current()
{
    static std::atomic<Kernel> kernel{Widest()};
    return kernel;
}

} // namespace

std::uint32_t OverPixel(std::uint32_t under, std::uint32_t over, std::uint8_t alpha)
{
    const std::uint32_t source = MulPixel(over, alpha);
    const std::uint32_t rest = 255 - (source >> 24);
    // Byte by byte, modulo 256: the sums of the two even bytes and of the two
    // odd ones, each carry dropped.
    const std::uint32_t part = MulPixel(under, rest);
    return (((source & 0x00ff00ffu) + (part & 0x00ff00ffu)) & 0x00ff00ffu) |
           (((source & 0xff00ff00u) + (part & 0xff00ff00u)) & 0xff00ff00u);
}

void OverRow(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over, std::size_t count,
             std::uint8_t alpha)
{
    switch (Current().load(std::memory_order_relaxed)) {
#ifdef VANTREL_BLEND_X86
    case Kernel::Avx512:
        return BySource<OverRowAvx512<Source::Opaque>, OverRowAvx512<Source::Rounded>, OverRowAvx512<Source::Exact>>(
            out, under, over, count, alpha);
    case Kernel::Avx2:
        return BySource<OverRowAvx2<Source::Opaque>, OverRowAvx2<Source::Rounded>, OverRowAvx2<Source::Exact>>(
            out, under, over, count, alpha);
    case Kernel::Sse2: return OverRowSse2(out, under, over, count, alpha);
#endif
    default: return OverRowScalar(out, under, over, count, alpha);
    }
}

bool Supports(Kernel kernel)
{
    switch (kernel) {
    case Kernel::Scalar: return true;
    case Kernel::Sse2: return Widest() != Kernel::Scalar;
    case Kernel::Avx2: return Widest() >= Kernel::Avx2;
    case Kernel::Avx512: return Widest() == Kernel::Avx512;
    }
    return false;
}

Kernel ActiveKernel()
{
    return Current().load(std::memory_order_relaxed);
}

Kernel ForceKernel(Kernel kernel)
{
    return Current().exchange(Supports(kernel) ? kernel : Kernel::Scalar, std::memory_order_relaxed);
}

} // namespace blend
