#!/usr/bin/env python3
"""Exact-integer model of the Q32.32 number and its elementary functions.

Writes Fix64Golden.h (golden tables for the C++ tests). The arithmetic is modelled by its
mathematical definition, not by the library's code: × is floor(x·y / 2^32) wrapped, ÷ the exact
quotient rounded half away from zero with saturation, OverflowMul the exact product or saturation,
Sqrt the nearest integer square root, the float rules on exact fractions. The lookup-table entries
the golden cases touch are computed from correctly rounded values (mpmath at 200 bits).

usage: python3 fix64_model.py [output.h]
"""
import math
import random
import struct
import sys
from fractions import Fraction

import mpmath

mpmath.mp.prec = 200

ONE = 1 << 32
MAX = (1 << 63) - 1
MIN = -(1 << 63)
MAXVALUE = MAX - 1
MINVALUE = MIN + 2
HALF = 1 << 31
PI = 13493037704
HALF_PI = 6746518852
DOUBLE_PI = 26986075409
LAST = 205886


def wrap(v):
    v &= (1 << 64) - 1
    return v - (1 << 64) if v >> 63 else v


def mul(x, y):
    return wrap((x * y) >> 32)  # Python >> floors


def div(x, y):
    if y == 0:
        return 0
    neg = (x < 0) != (y < 0)
    if (abs(x) << 33) // abs(y) >= 1 << 64:
        return MINVALUE if neg else MAXVALUE
    q = Fraction(abs(x) * ONE, abs(y))
    mag = math.floor(q + Fraction(1, 2))  # half away from zero on the magnitude
    assert mag <= MAX  # Q = 2^64 − 1 needs |x| > 2^63, so 2^63 never occurs
    return -mag if neg else mag


def mod(x, y):
    if y == 0:
        return x
    r = abs(x) % abs(y)
    return wrap(-r if x < 0 else r)


def neg(x):
    return MAXVALUE if x == MIN else -x


def fabs(x):
    return neg(x) if x < 0 else x


def overflow_add(x, y):
    return min(MAX, max(MIN, x + y))


def overflow_sub(x, y):
    return min(MAX, max(MIN, x - y))


def overflow_mul(x, y):
    p = (x * y) >> 32
    if p > MAX:
        return MAXVALUE
    if p < MIN:
        return MINVALUE
    return p


def floor_(x):
    return x & ~0xFFFFFFFF


def round_(x):
    f = x & 0xFFFFFFFF
    i = floor_(x)
    if f < HALF or (f == HALF and (i >> 32) % 2 == 0):
        return i
    return wrap(i + ONE)


def sign(x):
    return (x > 0) - (x < 0)


# ---- float conversions ----
def f32_bits(value):
    return struct.unpack('<I', struct.pack('<f', value))[0]


def f32_from_bits(bits):
    return struct.unpack('<f', struct.pack('<I', bits))[0]


def from_float_bits(bits):
    v = f32_from_bits(bits)
    if math.isnan(v):
        return 0
    if math.isinf(v):
        return MIN
    exact = Fraction(v) * ONE
    if exact >= Fraction(1 << 128):  # the single-precision product overflows to +inf
        return MIN
    if exact >= 1 << 63:
        return MAX
    if exact < -(1 << 63):
        return MIN
    return int(exact)  # truncates toward zero


def round_to_f32(n):
    """Integer n rounded to single precision, ties to even, as an exact Fraction."""
    a = abs(n)
    bl = a.bit_length()
    if bl <= 24:
        return Fraction(n)
    shift = bl - 24
    q, r = divmod(a, 1 << shift)
    half = 1 << (shift - 1)
    if r > half or (r == half and q & 1):
        q += 1
    v = Fraction(q << shift)
    return -v if n < 0 else v


def as_float_bits(raw):
    v = round_to_f32(raw) / ONE
    return f32_bits(float(v))  # exactly representable


def sqrt_(x):
    n = x << 32
    s = math.isqrt(n)
    return s + 1 if n - s * s > s else s


# ---- lookup tables (on demand, correctly rounded double) ----
_cache = {}


def cr_double(f, arg):
    return float(f(mpmath.mpf(arg)))  # mpf -> float rounds to nearest


def sin_lut(i):
    key = ('s', i)
    if key not in _cache:
        angle = ((float(i) * math.pi) * 0.5) / float(LAST)
        _cache[key] = int(cr_double(mpmath.sin, angle) * 4294967296.0)
    return _cache[key]


def tan_lut(i):
    if i == LAST:
        return MAX
    key = ('t', i)
    if key not in _cache:
        angle = ((float(i) * math.pi) * 0.5) / float(LAST)
        _cache[key] = int(cr_double(mpmath.tan, angle) * 4294967296.0)
    return _cache[key]


LUT_INTERVAL = div(205886 * ONE, HALF_PI)


def clamp_sin(angle):
    c2 = mod(angle, DOUBLE_PI)
    if angle < 0:
        c2 += DOUBLE_PI
    fv = c2 >= PI
    cpi = c2 if c2 < PI else mod(c2, PI)
    fh = cpi >= HALF_PI
    return (cpi - HALF_PI if fh else cpi), fh, fv


def read_sin(i, fh, fv):
    v = sin_lut(LAST - i) if fh else sin_lut(i)
    return neg(v) if fv else v


def sin_(x):
    c, fh, fv = clamp_sin(x)
    i = round_(mul(c, LUT_INTERVAL)) >> 32
    assert 0 <= i <= LAST
    return read_sin(i, fh, fv)


def cos_(x):
    return sin_(wrap(x - 20239556556) if x > 0 else wrap(x + HALF_PI))


def fast_sin(x):
    c, fh, fv = clamp_sin(x)
    return read_sin(min(c >> 15, LAST), fh, fv)


def tan_(x):
    c = mod(x, PI)
    flip = c < 0
    c = abs(c)
    if c > HALF_PI:
        flip = not flip
        c = PI - c
    position = mul(c, LUT_INTERVAL)
    rounded = round_(position)
    error = wrap(position - rounded)
    i = rounded >> 32
    j = i + sign(error)
    n = tan_lut(i)
    d = abs(wrap(n - tan_lut(j)))
    v = wrap(n + mul(error, d))
    return neg(v) if flip else v


def atan_(z):
    if z == 0:
        return 0
    negative = z < 0
    if negative:
        z = neg(z)
    invert = z > ONE
    if invert:
        z = div(ONE, z)
    zsq = mul(z, z)
    zsq2 = wrap(2 * zsq)
    zsq1 = wrap(zsq + ONE)
    zsq12 = wrap(2 * zsq1)
    dividend, divisor = zsq2, wrap(3 * zsq1)
    result = term = ONE
    for _ in range(28):
        term = mul(term, div(dividend, divisor))
        result = wrap(result + term)
        if term == 0:
            break
        dividend = wrap(dividend + zsq2)
        divisor = wrap(divisor + zsq12)
    result = div(mul(z, result), zsq1)
    if invert:
        result = wrap(HALF_PI - result)
    if negative:
        result = neg(result)
    return result


K28 = 1202590844


def atan2_(y, x):
    if x == 0:
        return HALF_PI if y > 0 else (0 if y == 0 else -HALF_PI)
    z = div(y, x)
    if ((z * z) >> 32) + K28 > MAX:  # z × z + k would wrap: the branch's limit
        return HALF_PI - PI if y < 0 else HALF_PI
    t = mul(mul(K28, z), z)
    if wrap(t + ONE) == MAXVALUE:
        return -HALF_PI if y < 0 else HALF_PI
    if fabs(z) < ONE:
        a = div(z, wrap(t + ONE))
        if x >= 0:
            return a
        return wrap(a - PI) if y < 0 else wrap(a + PI)
    a = wrap(HALF_PI - div(z, wrap(mul(z, z) + K28)))
    return wrap(a - PI) if y < 0 else a


def acos_(x):
    if x < -ONE or x > ONE:
        return None
    if x == 0:
        return HALF_PI
    r = atan_(div(sqrt_(wrap(ONE - mul(x, x))), x))
    return wrap(r + PI) if x < 0 else r


# ---- cases ----
EDGE = [0, 1, -1, 2, -2, HALF, -HALF, HALF + 1, ONE, -ONE, ONE + 1, ONE - 1, -ONE + 1, -ONE - 1, 3 * ONE,
        -3 * ONE, 65536, -65536, 46341 * ONE, -46341 * ONE, 1 << 62, -(1 << 62), MAX, MIN, MAX - 1, MIN + 1,
        MIN + 2, 0x7FFFFFFF, 0x80000001, 6148914691952345087, 2863311531, 1 << 31 | 1 << 40, 0xFFFFFFFF]


def pairs(rng, count):
    out = [(a, b) for a in EDGE for b in EDGE]
    for _ in range(count):
        out.append((wrap(rng.getrandbits(64)), wrap(rng.getrandbits(64))))
        out.append((rng.randint(-(100 << 32), 100 << 32), rng.randint(-(100 << 32), 100 << 32)))
    return out


def quotients_near_limit(rng):
    """Dividends whose Q lies just below, at and above 2^64."""
    out = []
    for y in [2863311531, 3, ONE + 1, 12345678901, (1 << 32) - 1, 1 << 33 | 1]:
        # smallest |x| with Q >= 2^64 is ceil(2^64·y / 2^33) = ceil(y·2^31)
        x0 = y << 31
        for dx in (-3, -2, -1, 0, 1):
            x = x0 + dx
            if x <= MAX:
                out += [(x, y), (-x, y), (x, -y)]
    return out


def float_cases():
    values = [0.1, -0.1, 1e20, -1e20, 1e30, -1e30, float('inf'), float('-inf'), float('nan'), 0.0, -0.0, 1.5,
              -1.5, 2147483647.0, 2147483648.0, -2147483648.0, -2147483904.0, 7.92e28, 7.9228163e28, 2.0 ** 96,
              2.0 ** 95, 1e-45, -1e-45, 2.0 ** -32, 2.0 ** -33, 3.4028235e38, 123.456, -0.7]
    bits = sorted({f32_bits(v) if not math.isnan(v) else 0x7FC00000 for v in values})
    return bits


def as_float_cases(rng):
    raws = [0, 1, -1, (1 << 62) + (1 << 38) + 1, (1 << 62) + (1 << 38), MAX, MIN, ONE, 3 * ONE // 2,
            (1 << 40) + 1, -(1 << 40) - (1 << 15), 0x00FFFFFF, 0x01000001, 0x01000003]
    raws += [wrap(rng.getrandbits(64)) for _ in range(40)]
    return raws


def angle_edges():
    out = []
    for base in [0, HALF_PI, -HALF_PI, PI, -PI, DOUBLE_PI, -DOUBLE_PI, PI + HALF_PI, -(PI + HALF_PI), ONE, -ONE,
                 2 * DOUBLE_PI, -2 * DOUBLE_PI]:
        for d in (-1, 0, 1):
            out.append(base + d)
    out += [MAX, MIN, MIN + 1, MAX - 1, HALF, 10 * ONE, -10 * ONE, 1000000 * ONE]
    return out


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else 'Fix64Golden.h'
    rng = random.Random(20240613)
    lines = ['// Generated by fix64_model.py (exact-integer model). Do not edit.', '#pragma once',
             '#include <cstdint>', '', 'namespace Fix64Golden {', '',
             'struct Bin { int64_t x, y, r; };', 'struct Un { int64_t x, r; };',
             'struct FloatIn { uint32_t bits; int64_t r; };', 'struct FloatOut { int64_t x; uint32_t bits; };',
             'struct Fun { int64_t x, sin, cos, fastSin, tan; };',
             'struct Opt { int64_t x; bool ok; int64_t r; };', '']

    def lit(v):
        return '(-9223372036854775807LL - 1)' if v == MIN else '%dLL' % v

    def emit_bin(name, fn, cases):
        lines.append('inline constexpr Bin %s[] = {' % name)
        for x, y in cases:
            lines.append('    {%s, %s, %s},' % (lit(x), lit(y), lit(fn(x, y))))
        lines.append('};')

    base = pairs(rng, 300)
    divcases = base + quotients_near_limit(rng)
    emit_bin('Mul', mul, base)
    emit_bin('Div', div, divcases)
    emit_bin('Mod', mod, base)
    emit_bin('OverflowAdd', overflow_add, base)
    emit_bin('OverflowSub', overflow_sub, base)
    emit_bin('OverflowMul', overflow_mul, base)

    lines.append('inline constexpr FloatIn FromFloat[] = {')
    for b in float_cases():
        lines.append('    {0x%08XU, %s},' % (b, lit(from_float_bits(b))))
    lines.append('};')
    lines.append('inline constexpr FloatOut AsFloat[] = {')
    for r in as_float_cases(rng):
        lines.append('    {%s, 0x%08XU},' % (lit(r), as_float_bits(r)))
    lines.append('};')

    sq = [0, 1, 2, 3, ONE, 2 * ONE, ONE - 1, MAX, MAX - 1, 65536, (1 << 62), 0xFFFFFFFF, 46341 * ONE]
    sq += [rng.getrandbits(63) for _ in range(300)] + [rng.getrandbits(40) for _ in range(100)]
    lines.append('inline constexpr Un Sqrt[] = {')
    for x in sq:
        lines.append('    {%s, %s},' % (lit(x), lit(sqrt_(x))))
    lines.append('};')

    angles = angle_edges() + [rng.randint(-(20 << 32), 20 << 32) for _ in range(200)]
    lines.append('inline constexpr Fun Trig[] = {')
    for a in angles:
        lines.append('    {%s, %s, %s, %s, %s},' % (lit(a), lit(sin_(a)), lit(cos_(a)), lit(fast_sin(a)),
                                                   lit(tan_(a))))
    lines.append('};')

    av = [0, 1, -1, ONE, -ONE, ONE - 1, -ONE + 1, ONE + 1, -ONE - 1, HALF, -HALF, 46340 * ONE, 46341 * ONE,
          2 * ONE, -2 * ONE, MAXVALUE, MINVALUE, MAX, MIN, 65536, 3, 1000 * ONE]
    a2 = [(y, x) for y in av for x in av]
    # Just inside and outside the wrap zone of z × z (|z| ≈ 46340.95).
    for zraw in [46340 * ONE, 46340 * ONE + (95 * ONE) // 100, 46341 * ONE, 46341 * ONE - 1, 46340 * ONE + 4080218931,
                 46340 * ONE + 4080218932, 1000000 * ONE]:
        for sy in (1, -1):
            for sx in (1, -1):
                a2.append((sy * sx * zraw, sx * ONE))
    a2 += [(rng.randint(-(50 << 32), 50 << 32), rng.randint(-(50 << 32), 50 << 32)) for _ in range(300)]
    lines.append('inline constexpr Bin Atan2[] = {')
    for y, x in a2:
        r = atan2_(y, x)
        if x != 0 and not (y == 0 and x == 0):
            assert abs(r / ONE - math.atan2(y, x)) < 0.0052, (y, x, r / ONE, math.atan2(y, x))
        lines.append('    {%s, %s, %s},' % (lit(y), lit(x), lit(r)))
    lines.append('};')

    ac = [0, 1, -1, ONE, -ONE, ONE - 1, -ONE + 1, ONE + 1, -ONE - 1, HALF, -HALF, HALF + 1, MAX, MIN]
    ac += [rng.randint(-ONE, ONE) for _ in range(200)]
    lines.append('inline constexpr Opt Acos[] = {')
    for x in ac:
        r = acos_(x)
        lines.append('    {%s, %s, %s},' % (lit(x), 'true' if r is not None else 'false', lit(r or 0)))
    lines.append('};')
    lines.append('inline constexpr Un Atan[] = {')
    for x in [0, 1, -1, ONE, -ONE, ONE + 1, HALF, 10 * ONE, MAXVALUE, MIN, MAX] + \
            [rng.randint(-(30 << 32), 30 << 32) for _ in range(100)]:
        lines.append('    {%s, %s},' % (lit(x), lit(atan_(x))))
    lines.append('};')

    lines += ['', '} // namespace Fix64Golden', '']
    with open(out_path, 'w') as f:
        f.write('\n'.join(lines))
    print('wrote', out_path)


if __name__ == '__main__':
    main()
