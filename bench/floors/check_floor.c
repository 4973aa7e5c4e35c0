/* Floor of a batch check run to a printer file: every check (kind C) of the
 * data file, in record order, composed on a page of the check format's grid
 * with the default settings (notes "Dollars" and "$", fill "*", 33 lines of
 * 80 characters) and the configuration's month-first dates; each page
 * appended to the printer file in one write and put on the disk (fsync),
 * then the check marked printed ("y") in the data file with one write of
 * its record. The data file is read in one piece. Payees, memos and notes
 * must be ASCII (the pages are then the same in UTF-8).
 *
 *   check_floor DATA-FILE FORMAT-FILE PRINTER-FILE
 *
 * FORMAT-FILE is a check format (its name on the first line, then the 66
 * values of the grid, one a line in double quotes) without settings.
 */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <unistd.h>

#include "floor_common.h"

#define PAGE_WIDTH 136
#define FORM_LINES 33
#define FORM_WIDTH 80
#define ITEMS 11
#define MEMO_LENGTH 65
#define MEMO_RECORD_TEXT 33

enum { CHECK_NUMBER = 1, AMOUNT_FIGURES, AMOUNT_WORDS, LONG_DATE, SHORT_DATE, FIGURE_DATE, PAYEE, MEMO, NOTE1 };

static const char *const notes[3] = {"Dollars", "$", ""};
static const char fill = '*';

static const char *const month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
static const char units[] = "ONE  TWO  THREEFOUR FIVE SIX  SEVENEIGHTNINE ";
static const char teens[] =
    "TEN      ELEVEN   TWELVE   THIRTEEN FOURTEEN FIFTEEN  SIXTEEN  SEVENTEENEIGHTEEN NINETEEN ";
static const char tens[] = "TWENTY THIRTY FORTY  FIFTY  SIXTY  SEVENTYEIGHTY NINETY ";

static char page[FORM_LINES][PAGE_WIDTH];

/* Text of `length` characters (or up to its end) placed from column on. */
static void place(int line, int column, int length, const char *text, int text_length) {
    if (line < 1 || line > FORM_LINES || column < 1 || column > PAGE_WIDTH || length <= 0) return;
    int count = length < text_length ? length : text_length;
    if (count > PAGE_WIDTH - column + 1) count = PAGE_WIDTH - column + 1;
    memcpy(&page[line - 1][column - 1], text, (size_t)count);
}

static int room_for(int column, int length) {
    if (column < 1 || column > PAGE_WIDTH || length <= 0) return 0;
    return length < PAGE_WIDTH - column + 1 ? length : PAGE_WIDTH - column + 1;
}

/* A word of a table of fixed-width slots, without its blanks. */
static int slot(char *out, const char *table, int width, int index) {
    int n = width;
    while (n > 0 && table[index * width + n - 1] == ' ') --n;
    memcpy(out, table + index * width, (size_t)n);
    return n;
}

static int below_hundred(char *out, int w) {
    if (w < 10) return slot(out, units, 5, w - 1);
    if (w < 20) return slot(out, teens, 9, w - 10);
    int n = slot(out, tens, 7, w / 10 - 2);
    if (w % 10 != 0) {
        out[n++] = ' ';
        n += slot(out + n, units, 5, w % 10 - 1);
    }
    return n;
}

/* Dollar digits (no leading zeros) and two cent digits of |amount| plus
 * half a cent in single precision, from its 16 significant digits. */
static void rounded_parts(double amount, char *dollars, char *cents) {
    const double magnitude = isfinite(amount) ? fabs(amount) : 0.0;
    char mantissa[40];
    snprintf(mantissa, sizeof mantissa, "%.15e", magnitude + (double)0.005f);
    char digits[24];
    int k = 0;
    for (const char *p = mantissa; *p && *p != 'e'; ++p)
        if (*p != '.') digits[k++] = *p;
    digits[k] = 0;
    const int before = atoi(strchr(mantissa, 'e') + 1) + 1;
    int d = 0;
    for (int i = 0; i < before && i < k; ++i)
        if (d > 0 || digits[i] != '0') dollars[d++] = digits[i];
    dollars[d] = 0;
    for (int i = 0; i < 2; ++i) {
        const int at = before + i;
        cents[i] = at >= 0 && at < k ? digits[at] : '0';
    }
    cents[2] = 0;
}

static int amount_words(char *out, double amount) {
    if (!isfinite(amount) || fabs(amount) > 9999999.99) return (int)(strcpy(out, "TOO BIG"), 7);
    char digits[24], cents[3];
    rounded_parts(amount, digits, cents);
    const int n = (int)strlen(digits);
#define DIGIT(t) ((t) >= 1 && (t) <= n ? digits[(t) - 1] - '0' : 0)
    int m = 0;
    for (int t = 1; t <= n; ++t) {
        const int place_value = n - t + 1, s = DIGIT(t), w = 10 * s + DIGIT(t + 1);
        if (place_value == 7 && s != 0) {
            m += slot(out + m, units, 5, s - 1);
            m += sprintf(out + m, " MILLION ");
        } else if (place_value == 6 && s != 0) {
            m += slot(out + m, units, 5, s - 1);
            m += sprintf(out + m, " HUNDRED ");
            if (DIGIT(t + 1) == 0 && DIGIT(t + 2) == 0) m += sprintf(out + m, "THOUSAND ");
        } else if (place_value == 5 && w != 0) {
            m += below_hundred(out + m, w);
            m += sprintf(out + m, " THOUSAND ");
        } else if (place_value == 4 && n == 4 && s != 0) {
            m += slot(out + m, units, 5, s - 1);
            m += sprintf(out + m, " THOUSAND ");
        } else if (place_value == 3 && s != 0) {
            m += slot(out + m, units, 5, s - 1);
            m += sprintf(out + m, " HUNDRED ");
        } else if (place_value == 2 && w != 0) {
            m += below_hundred(out + m, w);
        } else if (place_value == 1 && n == 1 && s != 0) {
            m += slot(out + m, units, 5, s - 1);
        }
    }
#undef DIGIT
    return m + sprintf(out + m, " & %s/100", cents);
}

/* The last two characters of a small number's text (a blank before one digit). */
static void two_characters(char *out, int value) {
    char text[16];
    snprintf(text, sizeof text, " %d", value);
    const size_t n = strlen(text);
    out[0] = text[n - 2];
    out[1] = text[n - 1];
    out[2] = 0;
}

static int date_text(char *out, int style, const unsigned char *r) {
    const int month = r[AT_MONTH], year = r[AT_YEAR] % 100;
    char day[3];
    two_characters(day, r[AT_DAY]);
    if (style == LONG_DATE || style == SHORT_DATE) {
        const char *name = month >= 1 && month <= 12 ? month_names[month - 1] : "";
        const int abbreviated = style == SHORT_DATE && name[0] && strcmp(name, "May") != 0;
        return sprintf(out, "%.*s%s %s, %d", abbreviated ? 3 : (int)strlen(name), name, abbreviated ? "." : "", day,
                       year < 50 ? 2000 + year : 1900 + year);
    }
    char m[3], y[3];
    two_characters(m, month);
    two_characters(y, r[AT_YEAR]);
    return sprintf(out, "%s/%s/%s", m, day, y);
}

/* Control bytes print as blanks; anything beyond ASCII is not this floor's. */
static void printable(char *text, int n) {
    for (int i = 0; i < n; ++i) {
        if ((unsigned char)text[i] < 32) text[i] = ' ';
        if ((unsigned char)text[i] >= 128) die("not ASCII", text);
    }
}

static void place_memo(int line, int column, int length, const char *memo, int n) {
    if (n == 0 || memo[0] == '^') return;
    if (memo[0] == '@') ++memo, --n;
    for (int l = line;; ++l) {
        const char *end = memchr(memo, '\\', (size_t)n);
        const int part = end ? (int)(end - memo) : n;
        place(l, column, length, memo, part);
        if (!end) break;
        n -= part + 1;
        memo = end + 1;
    }
}

static void place_item(int item, int line, int column, int length, const unsigned char *r, const char *memo,
                       int memo_length) {
    char text[256];
    int n = 0;
    switch (item) {
        case CHECK_NUMBER:
            n = number_text(text, (double)get_single(r, AT_CHECK), 7, 'E');
            place(line, column, length, n > 6 ? text + n - 6 : text, n > 6 ? 6 : n);
            break;
        case AMOUNT_FIGURES: {
            char dollars[24], cents[3];
            rounded_parts(get_double(r, AT_AMOUNT), dollars, cents);
            n = sprintf(text, "%s.%s", dollars, cents);
            if (n > length) break;
            char field[PAGE_WIDTH];
            const int room = room_for(column, length), lead = length - n;
            for (int i = 0; i < room; ++i) field[i] = i >= lead ? text[i - lead] : fill;
            place(line, column, length, field, room);
            break;
        }
        case AMOUNT_WORDS: {
            n = amount_words(text, get_double(r, AT_AMOUNT));
            char field[PAGE_WIDTH];
            const int room = room_for(column, length);
            for (int i = 0; i < room; ++i) field[i] = i < n ? text[i] : fill;
            place(line, column, length, field, room);
            break;
        }
        case LONG_DATE:
        case SHORT_DATE:
        case FIGURE_DATE:
            n = date_text(text, item, r);
            place(line, column, length, text, n);
            break;
        case PAYEE:
            memcpy(text, r + AT_PAYEE, PAYEE_LENGTH);
            printable(text, PAYEE_LENGTH);
            place(line, column, length, text, PAYEE_LENGTH);
            break;
        case MEMO: place_memo(line, column, length, memo, memo_length); break;
        default: {
            const char *note = notes[item - NOTE1];
            place(line, column, length, note, (int)strlen(note));
            break;
        }
    }
}

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: check_floor DATA-FILE FORMAT-FILE PRINTER-FILE\n");
        return 2;
    }
    size_t size = 0, format_size = 0;
    unsigned char *data = read_whole_file(argv[1], &size);
    unsigned char *format = read_whole_file(argv[2], &format_size);
    format[format_size] = 0;
    int grid[66], values = 0;
    const char *p = strchr((char *)format, '\n');
    while (p && values < 66) {
        grid[values++] = atoi(p + 2);  /* after the line end and the quote */
        p = strchr(p + 1, '\n');
    }
    if (values != 66 || (p && p[1])) die("not a format of 66 values without settings:", argv[2]);

    const int data_fd = open(argv[1], O_WRONLY);
    FILE *printer = fopen(argv[3], "ab");
    if (data_fd < 0 || !printer) die("cannot open", argv[3]);
    const long records = (long)(size / RECORD_LENGTH);
    static char out[FORM_LINES * (FORM_WIDTH + 2)];
    for (long n = FIRST_DATA_RECORD; n <= records; ++n) {
        unsigned char *r = data + (n - 1) * RECORD_LENGTH;
        if (r[AT_KIND] != 'C') continue;
        char memo[2 * MEMO_RECORD_TEXT];
        int memo_length = 0;
        for (long k = n + 1; k <= n + 2 && k <= records; ++k) {
            const unsigned char *m = data + (k - 1) * RECORD_LENGTH;
            if (m[AT_KIND] != 'M') break;
            /* its payee, then its amount bytes taken as characters */
            memcpy(memo + memo_length, m + AT_PAYEE, PAYEE_LENGTH);
            memcpy(memo + memo_length + PAYEE_LENGTH, m + AT_AMOUNT, MEMO_RECORD_TEXT - PAYEE_LENGTH);
            memo_length += MEMO_RECORD_TEXT;
        }
        if (memo_length > MEMO_LENGTH) memo_length = MEMO_LENGTH;
        printable(memo, memo_length);

        memset(page, ' ', sizeof page);
        for (int line = 1; line <= FORM_LINES; ++line)
            for (int part = 0; part < 2; ++part)
                for (int item = 1; item <= ITEMS; ++item) {
                    const int *g = grid + part * 33;
                    if (g[ITEMS + item - 1] == line)
                        place_item(item, line, g[2 * ITEMS + item - 1], g[item - 1], r, memo, memo_length);
                }
        char *o = out;
        for (int line = 0; line < FORM_LINES; ++line) {
            *o++ = '\r';
            *o++ = '\n';
            memcpy(o, page[line], FORM_WIDTH);
            o += FORM_WIDTH;
        }
        if (fwrite(out, 1, (size_t)(o - out), printer) != (size_t)(o - out) || fflush(printer) != 0 ||
            fsync(fileno(printer)) != 0)
            die("cannot print to", argv[3]);
        r[AT_PRINT_MARK] = 'y';
        if (pwrite(data_fd, r, RECORD_LENGTH, (off_t)(n - 1) * RECORD_LENGTH) != RECORD_LENGTH)
            die("cannot mark in", argv[1]);
    }
    fclose(printer);
    close(data_fd);
    return 0;
}
