// SPDX-License-Identifier: GPL-3.0-or-later
// Premultiplied source-over at a constant alpha, one row of pixels at a time,
// with the raster painter's own rounding: each channel c of the source
// becomes Mul(c, alpha), each channel d underneath Mul(d, 255 - the new
// source alpha), and the two are added byte by byte (modulo 256), where
// Mul(c, a) = (t + t div 256 + 128) div 256 with t = c x a. That is c x a / 255
// rounded to nearest but for 24 of the 65536 products, which it rounds down;
// the painter does the same, so the pixels are its pixels.
//
// Kernels: the scalar one everywhere; SSE2, AVX2 and AVX-512 (BW) on x86,
// the widest the processor has chosen at run time. They give the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace blend {

enum class Kernel : std::uint8_t { Scalar, Sse2, Avx2, Avx512 };

// out[i] = over[i] at alpha over under[i], for count pixels. out may be under
// (a blend in place) but may not overlap over, nor under otherwise.
void OverRow(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* over, std::size_t count,
             std::uint8_t alpha);

// One pixel, by the scalar kernel.
std::uint32_t OverPixel(std::uint32_t under, std::uint32_t over, std::uint8_t alpha);

// Whether this build and this processor run the kernel.
bool Supports(Kernel kernel);
// The kernel OverRow uses: the widest supported, unless one was forced.
Kernel ActiveKernel();
// Makes OverRow use the kernel (a hook for tests and benchmarks); one that
// is not supported gives the scalar kernel. Returns the kernel used until now.
Kernel ForceKernel(Kernel kernel);

} // namespace blend
