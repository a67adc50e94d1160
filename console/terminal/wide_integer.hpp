// An unsigned 128-bit integer from two 64-bit halves, for the few Reals whose decimal digits need
// more than 64 bits of exact arithmetic. Compilers offer such a type only on 64-bit targets; this
// one is the same on every machine. Arithmetic wraps modulo 2^128, as unsigned types do.
#pragma once

#include <cstdint>

namespace cubic::detail {

class WideInteger {
 public:
  constexpr WideInteger(std::uint64_t low = 0) : high_(0), low_(low) {}  // NOLINT: as integers

  constexpr explicit operator std::uint64_t() const { return low_; }

  friend constexpr WideInteger operator+(WideInteger x, WideInteger y) {
    const std::uint64_t low = x.low_ + y.low_;
    return {x.high_ + y.high_ + (low < x.low_ ? 1 : 0), low};
  }
  friend constexpr WideInteger operator-(WideInteger x, WideInteger y) {
    return {x.high_ - y.high_ - (x.low_ < y.low_ ? 1 : 0), x.low_ - y.low_};
  }
  friend constexpr WideInteger operator*(WideInteger x, WideInteger y) {
    const WideInteger low = product(x.low_, y.low_);
    return {low.high_ + x.high_ * y.low_ + x.low_ * y.high_, low.low_};
  }
  friend constexpr WideInteger operator&(WideInteger x, WideInteger y) {
    return {x.high_ & y.high_, x.low_ & y.low_};
  }
  friend constexpr WideInteger operator|(WideInteger x, WideInteger y) {
    return {x.high_ | y.high_, x.low_ | y.low_};
  }
  friend constexpr WideInteger operator<<(WideInteger x, int shift) {  // 0 <= shift < 128
    if (shift == 0) {
      return x;
    }
    if (shift >= 64) {
      return {x.low_ << (shift - 64), 0};
    }
    return {x.high_ << shift | x.low_ >> (64 - shift), x.low_ << shift};
  }
  friend constexpr WideInteger operator>>(WideInteger x, int shift) {  // 0 <= shift < 128
    if (shift == 0) {
      return x;
    }
    if (shift >= 64) {
      return {0, x.high_ >> (shift - 64)};
    }
    return {x.high_ >> shift, x.low_ >> shift | x.high_ << (64 - shift)};
  }
  friend constexpr bool operator==(WideInteger x, WideInteger y) = default;
  friend constexpr bool operator<(WideInteger x, WideInteger y) {
    return x.high_ != y.high_ ? x.high_ < y.high_ : x.low_ < y.low_;
  }
  friend constexpr bool operator>(WideInteger x, WideInteger y) { return y < x; }

  // Quotient and remainder by a divisor > 0, one bit at a time from the top: the numbers here are
  // rare enough that a division of our own need not be fast, only exact.
  friend constexpr WideInteger operator/(WideInteger x, WideInteger divisor) {
    WideInteger remainder;
    return divide(x, divisor, remainder);
  }
  friend constexpr WideInteger operator%(WideInteger x, WideInteger divisor) {
    WideInteger remainder;
    divide(x, divisor, remainder);
    return remainder;
  }

 private:
  constexpr WideInteger(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  // The full 128-bit product of two 64-bit numbers, from four products of 32-bit halves.
  static constexpr WideInteger product(std::uint64_t x, std::uint64_t y) {
    const std::uint64_t x0 = x & 0xFFFFFFFF;
    const std::uint64_t x1 = x >> 32;
    const std::uint64_t y0 = y & 0xFFFFFFFF;
    const std::uint64_t y1 = y >> 32;
    const std::uint64_t p00 = x0 * y0;
    const std::uint64_t p01 = x0 * y1;
    const std::uint64_t p10 = x1 * y0;
    const std::uint64_t p11 = x1 * y1;
    // The middle column: at most 3 (2^32 - 1), so it fits in 64 bits.
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFF)};
  }

  // The quotient, with the remainder left in `remainder`.
  static constexpr WideInteger divide(WideInteger x, WideInteger divisor, WideInteger& remainder) {
    WideInteger quotient = 0;
    remainder = 0;
    for (int bit = 127; bit >= 0; --bit) {
      remainder = remainder << 1 | ((x >> bit) & 1);
      if (!(remainder < divisor)) {
        remainder = remainder - divisor;
        quotient = quotient | (WideInteger{1} << bit);
      }
    }
    return quotient;
  }

  std::uint64_t high_;
  std::uint64_t low_;
};

}  // namespace cubic::detail
