// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/blend.h"

#include <atomic>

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

void OverRowScalar(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over, std::size_t count,
                   std::uint8_t alpha)
{
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = over[i] == 0 ? under[i] : OverPixel(under[i], over[i], alpha);
    }
}

#ifdef VANTREL_BLEND_X86

// Each byte of x times its word's factor in a (both words of a pixel hold
// the same factor), rounded as Mul: the red and blue bytes in one register,
// green and alpha in another, 16 bits a channel.
inline __m128i MulSse2(__m128i x, __m128i a)
{
    const __m128i low = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(128);
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(x, low), a);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(x, 8), a);
    rb = _mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half);
    ag = _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half);
    return _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_andnot_si128(low, ag));
}

// Opaque: alpha is 255, the source is used as it is.
template <bool Opaque>
void OverRowSse2(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over, std::size_t count,
                 std::uint8_t alpha)
{
    const __m128i factor = _mm_set1_epi16(alpha);
    const __m128i low = _mm_set1_epi32(0x00ff00ff);
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
        auto* to = reinterpret_cast<__m128i*>(out + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) { // nothing to blend
            _mm_storeu_si128(to, _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i)));
            continue;
        }
        if (Opaque && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphas), alphas)) == 0xffff) {
            _mm_storeu_si128(to, s); // covers what lies under it
            continue;
        }
        const __m128i source = Opaque ? s : MulSse2(s, factor);
        __m128i rest = _mm_srli_epi32(source, 24);
        rest = _mm_xor_si128(_mm_or_si128(rest, _mm_slli_epi32(rest, 16)), low);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        _mm_storeu_si128(to, _mm_add_epi8(source, MulSse2(d, rest)));
    }
    OverRowScalar(out + i, under + i, over + i, count - i, alpha);
}

__attribute__((target("avx2"))) inline __m256i MulAvx2(__m256i x, __m256i a)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    const __m256i half = _mm256_set1_epi16(128);
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(x, low), a);
    __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(x, 8), a);
    rb = _mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half);
    ag = _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half);
    return _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_andnot_si256(low, ag));
}

template <bool Opaque>
__attribute__((target("avx2"))) void OverRowAvx2(std::uint32_t* out, const std::uint32_t* under,
                                                 const std::uint32_t* over, std::size_t count, std::uint8_t alpha)
{
    const __m256i factor = _mm256_set1_epi16(alpha);
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    // A pixel's alpha byte into the low byte of both its words.
    const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, //
                                            3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
        auto* to = reinterpret_cast<__m256i*>(out + i);
        if (_mm256_testz_si256(s, s)) { // nothing to blend
            _mm256_storeu_si256(to, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i)));
            continue;
        }
        if (Opaque && _mm256_testc_si256(s, alphas)) {
            _mm256_storeu_si256(to, s); // covers what lies under it
            continue;
        }
        const __m256i source = Opaque ? s : MulAvx2(s, factor);
        const __m256i rest = _mm256_xor_si256(_mm256_shuffle_epi8(source, spread), low);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
        _mm256_storeu_si256(to, _mm256_add_epi8(source, MulAvx2(d, rest)));
    }
    OverRowSse2<Opaque>(out + i, under + i, over + i, count - i, alpha);
}

#define VANTREL_AVX512 __attribute__((target("avx512f,avx512bw")))

VANTREL_AVX512 inline __m512i MulAvx512(__m512i x, __m512i a)
{
    const __m512i low = _mm512_set1_epi32(0x00ff00ff);
    const __m512i half = _mm512_set1_epi16(128);
    __m512i rb = _mm512_mullo_epi16(_mm512_and_si512(x, low), a);
    __m512i ag = _mm512_mullo_epi16(_mm512_srli_epi16(x, 8), a);
    rb = _mm512_add_epi16(_mm512_add_epi16(rb, _mm512_srli_epi16(rb, 8)), half);
    ag = _mm512_add_epi16(_mm512_add_epi16(ag, _mm512_srli_epi16(ag, 8)), half);
    // rb >> 8 | (ag & ~low)
    return _mm512_ternarylogic_epi32(_mm512_srli_epi16(rb, 8), low, ag, 0xF2);
}

// The last partial vector through masked loads and stores.
template <bool Opaque>
VANTREL_AVX512 void OverRowAvx512(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over,
                                  std::size_t count, std::uint8_t alpha)
{
    const __m512i factor = _mm512_set1_epi16(alpha);
    const __m512i low = _mm512_set1_epi32(0x00ff00ff);
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i spread = _mm512_set4_epi32(0x800f800f, 0x800b800b, 0x80078007, 0x80038003);
    for (std::size_t i = 0; i < count; i += 16) {
        const __mmask16 lanes = count - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (count - i)) - 1);
        const __m512i s = _mm512_maskz_loadu_epi32(lanes, over + i);
        if (_mm512_test_epi32_mask(s, s) == 0) { // nothing to blend
            _mm512_mask_storeu_epi32(out + i, lanes, _mm512_maskz_loadu_epi32(lanes, under + i));
            continue;
        }
        if (Opaque && _mm512_mask_cmplt_epu32_mask(lanes, s, opaque) == 0) {
            _mm512_mask_storeu_epi32(out + i, lanes, s); // covers what lies under it
            continue;
        }
        const __m512i source = Opaque ? s : MulAvx512(s, factor);
        const __m512i rest = _mm512_xor_si512(_mm512_shuffle_epi8(source, spread), low);
        const __m512i d = _mm512_maskz_loadu_epi32(lanes, under + i);
        _mm512_mask_storeu_epi32(out + i, lanes, _mm512_add_epi8(source, MulAvx512(d, rest)));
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
        return alpha == 255 ? OverRowAvx512<true>(out, under, over, count, alpha)
                            : OverRowAvx512<false>(out, under, over, count, alpha);
    case Kernel::Avx2:
        return alpha == 255 ? OverRowAvx2<true>(out, under, over, count, alpha)
                            : OverRowAvx2<false>(out, under, over, count, alpha);
    case Kernel::Sse2:
        return alpha == 255 ? OverRowSse2<true>(out, under, over, count, alpha)
                            : OverRowSse2<false>(out, under, over, count, alpha);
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
