/* Floor of the export: records 3.. of a checking data file, read in one
 * piece, written as the lines of a full export (every sub-account, every
 * record but memos) in the delimited or the fixed-column format.
 *
 *   export_floor DATA-FILE TEXT-FILE delimited|undelimited
 */
#include "floor_common.h"

/* A text right-aligned in a picture field of `width` positions; one too
 * wide for it follows a "%". */
static int fit(char *out, const char *text, int n, int width) {
    if (n > width) {
        out[0] = '%';
        memcpy(out + 1, text, (size_t)n);
        return n + 1;
    }
    memset(out, ' ', (size_t)(width - n));
    memcpy(out + width - n, text, (size_t)n);
    return width;
}

/* A number in a picture field with `decimals` (0 or 2) after the point,
 * rounded on its binary value (the "0" before the point always has room
 * here). */
static int fixed_field(char *out, double value, int width, int decimals) {
    char digits[400];
    const double m = fabs(value);
    long long cents = 0;
    int n;
    if (whole_cents(m, &cents) && (decimals == 2 || cents % 100 == 0)) {
        n = put_unsigned(digits, (unsigned long long)(cents / 100));
        if (decimals == 2) {
            digits[n++] = '.';
            digits[n++] = (char)('0' + cents % 100 / 10);
            digits[n++] = (char)('0' + cents % 10);
        }
    } else {
        n = snprintf(digits, sizeof digits, "%.*f", decimals, m);
    }
    digits[n] = 0;
    char text[402];
    const int negative = value < 0 && strspn(digits, "0.") != (size_t)n;
    if (negative) text[0] = '-';
    memcpy(text + negative, digits, (size_t)n);
    return fit(out, text, n + negative, width);
}

static int integer_field(char *out, unsigned value, int width) {
    char text[16];
    return fit(out, text, put_unsigned(text, value), width);
}

/* "c", with the comma after it. */
static int quoted(char *out, unsigned char c) {
    out[0] = '"';
    out[1] = (char)c;
    out[2] = '"';
    out[3] = ',';
    return 4;
}

static int integer_item(char *out, unsigned value) {
    const int n = put_unsigned(out, value);
    out[n] = ',';
    return n + 1;
}

/* "K",M,D,Y,check,"A","B",group,sub,"payee",amount,"k" */
static int delimited_line(char *out, const unsigned char *r) {
    int n = quoted(out, r[AT_KIND]);
    n += integer_item(out + n, r[AT_MONTH]);
    n += integer_item(out + n, r[AT_DAY]);
    n += integer_item(out + n, r[AT_YEAR]);
    n += trimmed_single_text(out + n, get_single(r, AT_CHECK));
    out[n++] = ',';
    n += quoted(out + n, r[AT_MARK_A]);
    n += quoted(out + n, r[AT_MARK_B]);
    n += integer_item(out + n, r[AT_GROUP]);
    n += integer_item(out + n, r[AT_SUB_ACCOUNT]);
    out[n++] = '"';
    memcpy(out + n, r + AT_PAYEE, PAYEE_LENGTH);
    n += PAYEE_LENGTH;
    out[n++] = '"';
    out[n++] = ',';
    n += trimmed_double_text(out + n, get_double(r, AT_AMOUNT));
    out[n++] = ',';
    n += quoted(out + n, r[AT_MAIN_KIND]) - 1;
    out[n++] = '\r';
    out[n++] = '\n';
    return n;
}

/* ! ##/##/## ###### ! ! ### ### \25 columns\ #######.## ! */
static int undelimited_line(char *out, const unsigned char *r) {
    int n = 0;
    out[n++] = (char)r[AT_KIND];
    out[n++] = ' ';
    n += integer_field(out + n, r[AT_MONTH], 2);
    out[n++] = '/';
    n += integer_field(out + n, r[AT_DAY], 2);
    out[n++] = '/';
    n += integer_field(out + n, r[AT_YEAR], 2);
    out[n++] = ' ';
    n += fixed_field(out + n, get_single(r, AT_CHECK), 6, 0);
    out[n++] = ' ';
    out[n++] = (char)r[AT_MARK_A];
    out[n++] = ' ';
    out[n++] = (char)r[AT_MARK_B];
    out[n++] = ' ';
    n += integer_field(out + n, r[AT_GROUP], 3);
    out[n++] = ' ';
    n += integer_field(out + n, r[AT_SUB_ACCOUNT], 3);
    out[n++] = ' ';
    memcpy(out + n, r + AT_PAYEE, PAYEE_LENGTH);
    n += PAYEE_LENGTH;
    out[n++] = ' ';
    n += fixed_field(out + n, get_double(r, AT_AMOUNT), 10, 2);
    out[n++] = ' ';
    out[n++] = (char)r[AT_MAIN_KIND];
    out[n++] = '\r';
    out[n++] = '\n';
    return n;
}

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: export_floor DATA-FILE TEXT-FILE delimited|undelimited\n");
        return 2;
    }
    const int delimited = strcmp(argv[3], "delimited") == 0;
    size_t size = 0;
    unsigned char *data = read_whole_file(argv[1], &size);
    FILE *out = fopen(argv[2], "wb");
    if (!out) die("cannot create", argv[2]);

    enum { BLOCK = 64 * 1024, LONGEST = 1024 };
    static char block[BLOCK + LONGEST];
    size_t used = 0;
    const size_t records = size / RECORD_LENGTH;
    for (size_t n = FIRST_DATA_RECORD; n <= records; ++n) {
        const unsigned char *r = data + (n - 1) * RECORD_LENGTH;
        if (r[AT_KIND] == 'M') continue;  /* memos are not exported */
        used += (size_t)(delimited ? delimited_line(block + used, r) : undelimited_line(block + used, r));
        if (used >= BLOCK) {
            if (fwrite(block, 1, used, out) != used) die("cannot write", argv[2]);
            used = 0;
        }
    }
    if (fwrite(block, 1, used, out) != used || fclose(out) != 0) die("cannot write", argv[2]);
    free(data);
    return 0;
}
