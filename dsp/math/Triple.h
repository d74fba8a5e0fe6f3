#pragma once

// Error-free transformations and triple-double arithmetic from plain IEEE double operations
// (no fused multiply-add: products are split by Veltkamp's method). A Triple is the unevaluated
// sum hi + mid + lo. Each product or sum below is exact or loses only terms below about 2^-150
// of its result, as long as operands keep clear of overflow (|a| < 2^995) and underflow, and
// sums do not cancel their leading words: all the callers here arrange that.

namespace larkvane::math {

struct Triple {
    double hi;
    double mid;
    double lo;
};

struct Pair2 {
    double hi;
    double lo;
};

// s + e == a + b exactly (Knuth).
inline Pair2 twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// s + e == a + b exactly when |a| >= |b| or a is zero (Dekker).
inline Pair2 fastTwoSum(double a, double b) {
    const double s = a + b;
    const double e = b - (s - a);
    return {s, e};
}

// a == hi + lo with hi of at most 26 significant bits.
inline Pair2 split(double a) {
    const double c = 134217729.0 * a; // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// p + e == a * b exactly (Dekker).
inline Pair2 twoProduct(double a, double b) {
    const double p = a * b;
    const Pair2 x = split(a);
    const Pair2 y = split(b);
    const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
    return {p, e};
}

// Double-double product: within 9u^2 |ab| (u = 2^-53) when |a.lo| <= u |a.hi| and |b.lo| <= u
// |b.hi|: the dropped a.lo b.lo is below u^2 |ab|, the two cross products round by u^2 |ab|
// each, their sum by 2u^2 |ab|, the sum of the low words by 3u^2 |ab|; twoProduct and fastTwoSum
// are exact.
inline Pair2 multiply(Pair2 a, Pair2 b) {
    const Pair2 p = twoProduct(a.hi, b.hi);
    const double lo = p.lo + (a.hi * b.lo + a.lo * b.hi);
    return fastTwoSum(p.hi, lo);
}

// The same with an exact double: within 3u^2 |ab|.
inline Pair2 multiply(Pair2 a, double b) {
    const Pair2 p = twoProduct(a.hi, b);
    return fastTwoSum(p.hi, p.lo + a.lo * b);
}

// Double-double sum: within 3u^2 (|a| + |b|) under the same conditions; the callers add terms
// of one sign or of very different size, so that |a| + |b| stays close to |a + b|.
inline Pair2 add(Pair2 a, Pair2 b) {
    const Pair2 s = twoSum(a.hi, b.hi);
    const double lo = s.lo + (a.lo + b.lo);
    return fastTwoSum(s.hi, lo);
}

// The same value with hi the nearest double to the sum of the leading parts and the words in
// falling order; every step is exact.
inline Triple renormalize(double s0, double s1, double s2) {
    const Pair2 t = twoSum(s1, s2);
    const Pair2 u = twoSum(s0, t.hi);
    const Pair2 v = twoSum(u.lo, t.lo);
    const Pair2 w = twoSum(u.hi, v.hi);
    const Pair2 x = twoSum(w.lo, v.lo);
    return {w.hi, x.hi, x.lo};
}

inline Triple add(const Triple& a, const Triple& b) {
    const Pair2 s0 = twoSum(a.hi, b.hi);
    const Pair2 s1 = twoSum(a.mid, b.mid);
    const Pair2 s1b = twoSum(s1.hi, s0.lo);
    const double s2 = (a.lo + b.lo) + (s1.lo + s1b.lo);
    return renormalize(s0.hi, s1b.hi, s2);
}

inline Triple multiply(const Triple& a, const Triple& b) {
    const Pair2 p00 = twoProduct(a.hi, b.hi);
    const Pair2 p01 = twoProduct(a.hi, b.mid);
    const Pair2 p10 = twoProduct(a.mid, b.hi);
    const Pair2 s1 = twoSum(p01.hi, p10.hi);
    const Pair2 s1b = twoSum(s1.hi, p00.lo);
    const double s2 =
        ((a.hi * b.lo + a.lo * b.hi) + a.mid * b.mid) + ((p01.lo + p10.lo) + (s1.lo + s1b.lo));
    return renormalize(p00.hi, s1b.hi, s2);
}

inline Triple multiply(const Triple& a, double b) {
    const Pair2 p0 = twoProduct(a.hi, b);
    const Pair2 p1 = twoProduct(a.mid, b);
    const Pair2 s1 = twoSum(p1.hi, p0.lo);
    const double s2 = a.lo * b + (p1.lo + s1.lo);
    return renormalize(p0.hi, s1.hi, s2);
}

inline Triple tripleOf(double a) {
    return {a, 0.0, 0.0};
}
inline Triple tripleOf(Pair2 a) {
    return {a.hi, a.lo, 0.0};
}

// c[0] + t * (c[1] + t * (... + t * c[count - 1])).
inline Triple horner(const Triple* c, int count, const Triple& t) {
    Triple p = c[count - 1];
    for (int i = count - 2; i >= 0; --i) {
        p = add(c[i], multiply(p, t));
    }
    return p;
}

// A coefficient's first two words: within u^2 |c| of it.
inline Pair2 leadingPair(const Triple& c) {
    return {c.hi, c.mid};
}

// c[0] + t (c[1] + t (... + t c[count - 1])) in double-double, from c[pairs] on in doubles with
// t.hi, and t times those in a double too (so within 2u of t times the doubles' sum, beyond that
// sum's own error): the callers make that product small beside c[pairs - 1].
inline Pair2 hornerOfPairs(const Triple* c, int pairs, int count, Pair2 t) {
    double tail = c[count - 1].hi;
    for (int i = count - 2; i >= pairs; --i) {
        tail = c[i].hi + t.hi * tail;
    }
    Pair2 p = add(leadingPair(c[pairs - 1]), {t.hi * tail, 0.0});
    for (int i = pairs - 2; i >= 0; --i) {
        p = add(leadingPair(c[i]), multiply(p, t));
    }
    return p;
}

} // namespace larkvane::math
