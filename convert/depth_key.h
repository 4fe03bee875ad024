// The depth key: every comparison of depths in the program is made on whole
// thousandths of a metre, rounded up, so that the parser, the rows and the
// well files agree on where a depth lies.
#ifndef ZONE2LAS_CONVERT_DEPTH_KEY_H_
#define ZONE2LAS_CONVERT_DEPTH_KEY_H_

#include <cstdint>
#include <limits>

// The depth key's double before rounding up: the product is rounded to
// double, and K(depth) <= K for a whole K is ScaledDepth(depth) <= K.
inline double ScaledDepth(double depth) { return depth * 1000.0; }

// True when |depth|'s key fits in a signed 32-bit integer: ceil(x) >= n for
// a whole n is x > n - 1, and ceil(x) <= n is x <= n, both exact in double
// and false for not-a-number.
inline bool DepthKeyFits(double depth) {
  const double scaled = ScaledDepth(depth);
  return scaled > -2147483649.0 && scaled <= 2147483647.0;
}

// ceil(depth * 1000) as a signed 32-bit integer. Callers keep depths within
// DepthKeyFits; outside it the key saturates. (Several are taken of every
// line: inline, they cost a few instructions each.)
inline std::int32_t DepthKey(double depth) {
  const double scaled = ScaledDepth(depth);
  // Converting a double outside the int32 range is undefined; callers keep
  // depths inside it, and saturation keeps every loop finite if one slips.
  // The bounds are DepthKeyFits's.
  if (!(scaled > -2147483649.0))
    return std::numeric_limits<std::int32_t>::min();
  if (scaled > 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  // Rounded up: the whole part towards zero, and one more where the depth
  // lies above it, added without a branch: whether a depth read from text
  // lands just above or just below its thousandth is a coin toss, which a
  // branch would guess wrong half the time.
  const auto whole = static_cast<std::int32_t>(scaled);
  return whole + static_cast<std::int32_t>(scaled > static_cast<double>(whole));
}

#endif  // ZONE2LAS_CONVERT_DEPTH_KEY_H_
