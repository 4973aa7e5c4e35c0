/* What the floor programs share: reading a whole file, the fields of the
 * 64-byte record, and the number texts of the exchange files. Plain C and
 * libc only, so that a floor costs what the job itself costs. */
#ifndef FLOOR_COMMON_H
#define FLOOR_COMMON_H

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define RECORD_LENGTH 64
#define PAYEE_LENGTH 25
#define FIRST_DATA_RECORD 3

/* Field offsets of the record. */
enum {
    AT_KIND = 0, AT_MONTH = 1, AT_DAY = 2, AT_YEAR = 3, AT_MARK_A = 4, AT_MARK_B = 5, AT_CHECK = 6,
    AT_GROUP = 10, AT_AMOUNT = 11, AT_PAYEE = 19, AT_MAIN_KIND = 44, AT_QUANTITY = 45,
    AT_PRINT_MARK = 61, AT_SUB_ACCOUNT = 62
};

static inline void die(const char *what, const char *name) {
    fprintf(stderr, "%s: %s\n", what, name);
    exit(1);
}

/* The whole file in one allocation (one fread); its size in *size. */
static inline unsigned char *read_whole_file(const char *name, size_t *size) {
    FILE *f = fopen(name, "rb");
    if (!f) die("cannot open", name);
    if (fseek(f, 0, SEEK_END) != 0) die("cannot seek", name);
    const long length = ftell(f);
    if (length < 0) die("cannot size", name);
    rewind(f);
    unsigned char *bytes = malloc((size_t)length + 1);
    if (!bytes) die("out of memory for", name);
    if (fread(bytes, 1, (size_t)length, f) != (size_t)length) die("cannot read", name);
    fclose(f);
    *size = (size_t)length;
    return bytes;
}

/* Numbers of the record: little-endian IEEE; a stored value that is not
 * finite reads as 0, as the program reads it. */
static inline float get_single(const unsigned char *r, int at) {
    uint32_t bits = (uint32_t)r[at] | (uint32_t)r[at + 1] << 8 | (uint32_t)r[at + 2] << 16 | (uint32_t)r[at + 3] << 24;
    float value;
    memcpy(&value, &bits, sizeof value);
    return isfinite(value) ? value : 0.0f;
}

static inline double get_double(const unsigned char *r, int at) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | r[at + i];
    double value;
    memcpy(&value, &bits, sizeof value);
    return isfinite(value) ? value : 0.0;
}

static inline void put_single(unsigned char *r, int at, float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) r[at + i] = (unsigned char)(bits >> (8 * i));
}

static inline void put_double(unsigned char *r, int at, double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) r[at + i] = (unsigned char)(bits >> (8 * i));
}

/* The decimal digits of v; returns their count. */
static inline int put_unsigned(char *out, unsigned long long v) {
    char reversed[24];
    int n = 0;
    do reversed[n++] = (char)('0' + v % 10), v /= 10;
    while (v != 0);
    for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
    return n;
}

/* m as a whole number of cents, when it is one (m < 1e12, where doubles are
 * far closer together than a cent, so that no other text of as few digits
 * reads back as m). */
static inline int whole_cents(double m, long long *cents) {
    if (!(m >= 0 && m < 1e12)) return 0;
    *cents = llround(m * 100.0);
    return (double)*cents / 100.0 == m;
}

/* The correctly rounded p significant digits of m > 0 and the exponent x
 * of m = d.ddd x 10^x. */
static inline void rounded_digits(double m, int p, char *digits, int *x) {
    char text[64];
    snprintf(text, sizeof text, "%.*e", p - 1, m);
    const char *e = strchr(text, 'e');
    int k = 0;
    for (const char *c = text; c < e; ++c)
        if (*c != '.') digits[k++] = *c;
    digits[k] = 0;
    *x = atoi(e + 1);
}

static inline double digits_value(const char *digits, int x) {
    char text[64];
    snprintf(text, sizeof text, "%c.%se%d", digits[0], digits + 1, x);
    return strtod(text, NULL);
}

/* Whether p digits read back as m: the correctly rounded ones, or for a
 * power of two, whose next lower double is nearer than its next higher one,
 * the next higher p digits. They are left in digits and x. */
static inline int reads_back(double m, int p, char *digits, int *x) {
    rounded_digits(m, p, digits, x);
    if (digits_value(digits, *x) == m) return 1;
    int binary = 0;
    if (frexp(m, &binary) != 0.5) return 0;
    int i = p - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
        ++digits[i];
    } else {
        digits[0] = '1';
        ++*x;
    }
    return digits_value(digits, *x) == m;
}

/* Significant digits (trailing zeros removed) and exponent e of a magnitude
 * m > 0, m = 0.d1d2...dk x 10^e: the shortest digits that read back as m
 * (the nearest to m of that many), or m rounded to `precision` digits when
 * the shortest need more. */
static inline int decimal_digits(double m, int precision, char *digits, int *exponent) {
    int k = 0, x = 0;
    long long cents = 0;
    /* Most amounts are whole cents: their digits are those of the cents. */
    if (m >= 0.01 && whole_cents(m, &cents)) {
        k = put_unsigned(digits, (unsigned long long)cents);
        *exponent = k - 2;
        while (k > 1 && digits[k - 1] == '0') --k;
        if (k <= precision) {
            digits[k] = 0;
            return k;
        }
    }
    int binary = 0;
    if (frexp(m, &binary) == 0.5) {
        /* Around a power of two more digits need not read back where fewer do. */
        int p = 1;
        while (p <= precision && !reads_back(m, p, digits, &x)) ++p;
        if (p > precision) rounded_digits(m, precision, digits, &x);
    } else if (!reads_back(m, precision, digits, &x)) {
        rounded_digits(m, precision, digits, &x);
    } else {
        /* Elsewhere a text of more digits reads back whenever a shorter one does. */
        int low = 1, high = precision;
        while (low < high) {
            const int p = (low + high) / 2;
            if (reads_back(m, p, digits, &x))
                high = p;
            else
                low = p + 1;
        }
        reads_back(m, low, digits, &x);
    }
    k = (int)strlen(digits);
    while (k > 1 && digits[k - 1] == '0') --k;
    digits[k] = 0;
    *exponent = x + 1;
    return k;
}

/* The number text of the system: a sign position (blank or "-"), no leading
 * zero before the point, no trailing zeros after it, and the exponent form
 * with letter E (single) or D (double) when fixed notation would need more
 * than `precision` digit positions. Returns its length. */
static inline int number_text(char *out, double value, int precision, char letter) {
    if (value == 0) return (int)(strcpy(out, " 0"), 2);
    char digits[32];
    int e = 0;
    const int k = decimal_digits(fabs(value), precision, digits, &e);
    int n = 0;
    out[n++] = value < 0 ? '-' : ' ';
    const int fixed = e > 0 ? (e > k ? e : k) : k - e;
    if (fixed <= precision) {
        if (e <= 0) {
            out[n++] = '.';
            for (int i = 0; i < -e; ++i) out[n++] = '0';
            memcpy(out + n, digits, (size_t)k);
            n += k;
        } else if (e >= k) {
            memcpy(out + n, digits, (size_t)k);
            n += k;
            for (int i = 0; i < e - k; ++i) out[n++] = '0';
        } else {
            memcpy(out + n, digits, (size_t)e);
            n += e;
            out[n++] = '.';
            memcpy(out + n, digits + e, (size_t)(k - e));
            n += k - e;
        }
        out[n] = 0;
        return n;
    }
    out[n++] = digits[0];
    if (k > 1) {
        out[n++] = '.';
        memcpy(out + n, digits + 1, (size_t)(k - 1));
        n += k - 1;
    }
    const int scientific = e - 1;
    n += sprintf(out + n, "%c%c%02d", letter, scientific < 0 ? '-' : '+', abs(scientific));
    return n;
}

/* The text of a double or of a single (its value as a double), without the
 * sign position of a value >= 0. */
static inline int trimmed_double_text(char *out, double value) {
    char text[64];
    const int n = number_text(text, value, 16, 'D');
    const int skip = text[0] == ' ';
    memcpy(out, text + skip, (size_t)(n - skip));
    return n - skip;
}

static inline int trimmed_single_text(char *out, float value) {
    char text[64];
    const int n = number_text(text, (double)value, 7, 'E');
    const int skip = text[0] == ' ';
    memcpy(out, text + skip, (size_t)(n - skip));
    return n - skip;
}

#endif
