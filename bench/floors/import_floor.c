/* Floor of the import: a delimited or fixed-column checking text file, read
 * in one piece, checked line by line as the program checks it (kinds, dates,
 * amounts, groups, marks, split groups rebuilt), appended as records to a
 * checking data file; then the balance of the account start record of
 * sub-account 1 set to 0.
 *
 *   import_floor TEXT-FILE DATA-FILE START-FILE delimited|undelimited
 *
 * A line the program would question ends the floor with status 1.
 */
#include "floor_common.h"

/* A delimited line passes only with exactly this many items. Further ones are counted but not
   stored. */
#define ITEMS 12
#define MAX_LINE (64 * 1024)

/* A stretch of the file text, not ended by a zero byte, so the length must travel with the
   pointer. It is usable only while the text read by main is still allocated. */
struct item {
    const char *text;
    size_t length;
};

/* A line as read, before its ranges are checked. The numbers stay doubles so that NaN can carry an
   unreadable item as far as check_line. */
struct line {
    int complete;
    char kind, mark_a, mark_b, main_kind;
    double month, day, year, check, group, sub_account, amount;
    char payee[PAYEE_LENGTH];
};

/* The fields of one record before encode lays them out. main reuses a single one for all lines, so
   check_line must set each field of a line that passes. */
struct work {
    char kind, mark_a, mark_b, main_kind, print_mark;
    unsigned char month, day, year, group, sub_account;
    float check;
    double amount, quantity;
    char payee[PAYEE_LENGTH];
};

/* The split group being read. Its parts (kind S) come first and the main line closes it. The date,
   check number and kind are those of the first part, and sum adds up the amounts of the parts. */
struct split {
    int open;
    char kind;
    unsigned char month, day, year;
    float check;
    double sum;
};

static int blank(char c) { return c == ' ' || c == '\t'; }
static int digit(char c) { return c >= '0' && c <= '9'; }

/* A number item: blanks anywhere, an optional sign, digits with at most one
 * point, an optional exponent (E or D); all blank is 0, anything else NaN. */
static double number_item(const char *text, size_t length) {
    char s[128];
    size_t n = 0;
    for (size_t i = 0; i < length; ++i)
        if (!blank(text[i])) {
            /* One byte is kept for the closing zero, so an item of more than 127 characters
               without its blanks is NaN. */
            if (n + 1 >= sizeof s) return NAN;
            s[n++] = text[i];
        }
    s[n] = 0;
    if (n == 0) return 0;
    size_t i = 0;
    int digits = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    while (digit(s[i])) ++i, ++digits;
    if (s[i] == '.') {
        ++i;
        while (digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return NAN;
    /* Noted before the letter is overwritten below, since the choice between division and strtod
       depends on it. */
    const int scaled = s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd';
    if (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd') {
        /* strtod knows no D exponent, so each of the four letters becomes "e". */
        s[i++] = 'e';
        if (s[i] == '+' || s[i] == '-') ++i;
        int exponent = 0;
        while (digit(s[i])) ++i, ++exponent;
        if (exponent == 0) return NAN;
    }
    /* Anything left over makes the item unreadable: "12x" stops at the x and "1.2.3" at the second
       point. */
    if (i != n) return NAN;
    /* Up to 15 digits and no exponent: the digits as a whole number divided
     * by a power of ten, both exact, is the correctly rounded value. */
    static const double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    /* "-12.34" gives whole 1234 and decimals 2, so 1234 / 100 = 12.34, and then the sign. Leading
       zeros count as digits too. With 15 digits at most, decimals stays within the table. */
    if (digits <= 15 && !scaled) {
        long long whole = 0;
        /* -1 means that no point has been seen yet, so digits before it are not counted as
           decimals. */
        int decimals = -1;
        for (size_t j = 0; j < n; ++j) {
            if (digit(s[j])) {
                whole = whole * 10 + (s[j] - '0');
                if (decimals >= 0) ++decimals;
            } else if (s[j] == '.') {
                decimals = 0;
            }
        }
        const double value = (double)whole / tens[decimals < 0 ? 0 : decimals];
        /* Comparing with 0 first turns "-0" into plain 0, so no negative zero reaches a record. */
        return value == 0 ? 0.0 : s[0] == '-' ? -value : value;
    }
    double value = strtod(s, NULL);
    /* An overflow such as 1E400 becomes the largest finite double, which the range checks can then
       judge like any other number. */
    if (isinf(value)) value = value < 0 ? -1.7976931348623157e308 : 1.7976931348623157e308;
    return value == 0 ? 0.0 : value;
}

/* Cuts or pads to the fixed width of the payee field. The result has no closing zero, so it must
   be copied by length. */
static void text_item(char *out, const char *text, size_t length) {
    const size_t n = length < PAYEE_LENGTH ? length : PAYEE_LENGTH;
    memcpy(out, text, n);
    memset(out + n, ' ', PAYEE_LENGTH - n);
}

static char character_item(const char *text, size_t length) { return length == 0 ? ' ' : text[0]; }

/* The items of a delimited line: a quoted item as written (to the end of
 * the line when unclosed; after the closing quote up to the comma dropped),
 * an unquoted one without its blanks. Returns how many there are. */
static size_t split_items(const char *line, size_t size, struct item *items) {
    size_t count = 0, i = 0;
    for (;;) {
        while (i < size && blank(line[i])) ++i;
        const char *text;
        size_t length;
        const char *comma = NULL;
        if (i < size && line[i] == '"') {
            /* i < size was tested just above, so size - i - 1 cannot wrap below zero. */
            const char *close = memchr(line + i + 1, '"', size - i - 1);
            text = line + i + 1;
            if (!close) {
                length = size - i - 1;
            } else {
                length = (size_t)(close - text);
                /* The search starts after the closing quote, so a comma inside the quotes does not
                   separate: "a,b"x,5 gives the items a,b and 5. Without a closing quote, comma
                   stays NULL and this is the last item. */
                comma = memchr(close + 1, ',', size - (size_t)(close + 1 - line));
            }
        } else {
            text = line + i;
            comma = memchr(text, ',', size - i);
            length = comma ? (size_t)(comma - text) : size - i;
            while (length > 0 && blank(text[length - 1])) --length;
        }
        if (count < ITEMS) {
            items[count].text = text;
            items[count].length = length;
        }
        ++count;
        /* A comma at the very end still opens one more, empty item: "C," counts as 2. */
        if (!comma) return count;
        i = (size_t)(comma - line) + 1;
    }
}

static void read_delimited(const char *text, size_t size, struct line *l) {
    struct item it[ITEMS];
    /* Items the line does not have read as a blank character, the number 0 or a blank payee, not
       as uninitialised memory. */
    for (int k = 0; k < ITEMS; ++k) it[k].text = "", it[k].length = 0;
    l->complete = split_items(text, size, it) == ITEMS;
    l->kind = character_item(it[0].text, it[0].length);
    l->month = number_item(it[1].text, it[1].length);
    l->day = number_item(it[2].text, it[2].length);
    l->year = number_item(it[3].text, it[3].length);
    l->check = number_item(it[4].text, it[4].length);
    l->mark_a = character_item(it[5].text, it[5].length);
    l->mark_b = character_item(it[6].text, it[6].length);
    l->group = number_item(it[7].text, it[7].length);
    l->sub_account = number_item(it[8].text, it[8].length);
    text_item(l->payee, it[9].text, it[9].length);
    l->amount = number_item(it[10].text, it[10].length);
    l->main_kind = character_item(it[11].text, it[11].length);
}

/* Columns first..last (from 1); columns past the end are blank. */
static struct item columns(const char *text, size_t size, size_t first, size_t last) {
    struct item it = {"", 0};
    if (first > size) return it;
    it.text = text + first - 1;
    /* Columns 12 to 17 of a line of 14 characters give the smaller of 6 and 3, so 3. The test
       above keeps size - first from wrapping. */
    it.length = last - first + 1 < size - first + 1 ? last - first + 1 : size - first + 1;
    return it;
}

static void read_undelimited(const char *text, size_t size, struct line *l) {
    struct item c;
    /* Column 66 ends the amount. The main kind after it may be absent. */
    l->complete = size >= 66;
    c = columns(text, size, 1, 1), l->kind = character_item(c.text, c.length);
    c = columns(text, size, 3, 4), l->month = number_item(c.text, c.length);
    c = columns(text, size, 6, 7), l->day = number_item(c.text, c.length);
    c = columns(text, size, 9, 10), l->year = number_item(c.text, c.length);
    c = columns(text, size, 12, 17), l->check = number_item(c.text, c.length);
    c = columns(text, size, 19, 19), l->mark_a = character_item(c.text, c.length);
    c = columns(text, size, 21, 21), l->mark_b = character_item(c.text, c.length);
    c = columns(text, size, 23, 25), l->group = number_item(c.text, c.length);
    c = columns(text, size, 27, 29), l->sub_account = number_item(c.text, c.length);
    c = columns(text, size, 31, 55), text_item(l->payee, c.text, c.length);
    c = columns(text, size, 57, 66), l->amount = number_item(c.text, c.length);
    /* The main kind is the last character of the line, at whatever column that stands. */
    l->main_kind = size >= 68 ? text[size - 1] : ' ';
}

/* Nearest integer (halves to even) of a number item; false for NaN. */
static int whole(double value, long *result) {
    if (isnan(value)) return 0;
    /* The limits keep the conversion to long defined for huge values. The clamped ones still fall
       outside the ranges check_line accepts. */
    if (value < -1.0e9) value = -1.0e9;
    if (value > 1.0e9) value = 1.0e9;
    *result = (long)nearbyint(value);
    return 1;
}

static int days_in_month(long month, long year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    /* Keeps the index inside the table. check_line tests the month before it calls this. */
    if (month < 1 || month > 12) return 31;
    return days[month - 1] + (month == 2 && year % 4 == 0);
}

/* A record of kind B has mark M unless Y is given. For other kinds whatever is not Y becomes N. */
static char mark_a_for(char kind, char mark) {
    if (kind == 'B') return mark == 'M' || mark == 'Y' ? mark : 'M';
    return mark == 'Y' ? 'Y' : 'N';
}

static char mark_b_for(char kind, char mark) {
    if (kind && strchr("PBRO", kind)) return 'Y';
    if (kind == 'U') {
        /* Small letters count as capitals, so "w" is stored as "W". The test for 0 below is needed
           because strchr would also find the closing zero of the list. */
        const char code = mark >= 'a' && mark <= 'z' ? (char)(mark - 'a' + 'A') : mark;
        return code != 0 && strchr("DWBMQSY1234567890", code) ? code : 'N';
    }
    return 'N';
}

/* The record of a line for record number `next`; 0 when the line passes. */
static int check_line(const struct line *l, struct work *r, struct split *s, long next) {
    r->kind = l->kind;
    memcpy(r->payee, l->payee, PAYEE_LENGTH);
    r->mark_a = l->mark_a;
    r->mark_b = l->mark_b;
    r->main_kind = l->main_kind;
    if (!l->complete) return 1;
    const int part = l->kind == 'S';
    /* A part has S as its kind and its real kind in the main kind item. The checks and marks below
       go by the real kind, and S is put back at the end. */
    if (part) r->kind = l->main_kind;
    if (r->kind == 0 || !strchr("BCDIMOPRUWSZ", r->kind)) return 1;
    long month, day, year;
    /* The order matters: whole fills each number before it is compared, and the month is known to
       be valid before its days are looked up. */
    if (!whole(l->month, &month) || !whole(l->day, &day) || !whole(l->year, &year) || month < 1 || month > 12 ||
        day < 1 || day > days_in_month(month, year) || year < 20 || year > 255)
        return 1;
    r->month = (unsigned char)month;
    r->day = (unsigned char)day;
    r->year = (unsigned char)year;
    /* NaN needs its own test, as every ordered comparison with it is false. Only kind O may be
       negative. */
    if (isnan(l->amount) || l->amount > 9999999.99 || (l->amount < 0 && r->kind != 'O')) return 1;
    r->amount = l->amount;
    long group;
    if (!whole(l->group, &group) || group < 0 || group > 255) return 1;
    r->group = (unsigned char)group;
    r->mark_a = mark_a_for(r->kind, r->mark_a);
    r->mark_b = mark_b_for(r->kind, r->mark_b);
    /* Whole numbers up to 999999 are exact in a float, so the narrowing loses none of them. */
    if (isnan(l->check) || l->check < 0 || l->check > 999999) return 1;
    r->check = (float)l->check;
    long sub;
    if (!whole(l->sub_account, &sub) || sub < 0 || sub > 255) return 1;
    r->sub_account = (unsigned char)sub;
    /* The record's own number, which main raises by one for each record stored. */
    r->quantity = (double)next;
    r->print_mark = 'N';
    if (part) {
        r->kind = 'S';
        /* Later parts take the date, check number and main kind of the first part, whatever their
           own line says. */
        if (s->open) {
            r->month = s->month, r->day = s->day, r->year = s->year, r->check = s->check;
            r->main_kind = s->kind;
        }
        return 0;
    }
    if (s->open) {
        r->month = s->month, r->day = s->day, r->year = s->year, r->check = s->check;
        if (r->kind != s->kind) return 1;  /* the program deletes the group's parts */
        /* The main line gets the sum of its parts, not its own amount: after parts of 10.00 and
           15.50 it is stored as 25.50. Its written amount must still pass the check above. */
        r->amount = s->sum;
        s->sum = 0;
        r->main_kind = 'S';
    }
    return 0;
}

static void encode(unsigned char *image, const struct work *r) {
    /* Bytes that belong to no field, 53 to 60 and 63, stay 0. */
    memset(image, 0, RECORD_LENGTH);
    image[AT_KIND] = (unsigned char)r->kind;
    image[AT_MONTH] = r->month;
    image[AT_DAY] = r->day;
    image[AT_YEAR] = r->year;
    image[AT_MARK_A] = (unsigned char)r->mark_a;
    image[AT_MARK_B] = (unsigned char)r->mark_b;
    put_single(image, AT_CHECK, r->check);
    image[AT_GROUP] = r->group;
    put_double(image, AT_AMOUNT, r->amount);
    memcpy(image + AT_PAYEE, r->payee, PAYEE_LENGTH);
    image[AT_MAIN_KIND] = (unsigned char)r->main_kind;
    put_double(image, AT_QUANTITY, r->quantity);
    image[AT_PRINT_MARK] = (unsigned char)r->print_mark;
    image[AT_SUB_ACCOUNT] = r->sub_account;
}

/* -1 for a file that cannot be opened, which main takes as a file to create. */
static long file_length(const char *name) {
    FILE *f = fopen(name, "rb");
    if (!f) return -1;
    fseek(f, 0, SEEK_END);
    const long length = ftell(f);
    fclose(f);
    return length;
}

/* The start record keeps its check number, warning level and balance date
 * (a missing or unreadable one gives 0, 0 and a blank date); the rest is the
 * last record stored, as the program builds it; the balance is 0. */
static void write_start_record(const char *name, const unsigned char *last) {
    unsigned char old[RECORD_LENGTH] = {0};
    FILE *f = fopen(name, "r+b");
    if (f) {
        /* A short read may have filled part of the buffer, so it is cleared whole. */
        if (fread(old, 1, RECORD_LENGTH, f) != RECORD_LENGTH) memset(old, 0, RECORD_LENGTH);
        /* Goes back to the start to overwrite the record. C also requires a reposition between
           reading and writing one stream. */
        rewind(f);
    } else {
        f = fopen(name, "wb");
        if (!f) die("cannot create", name);
    }
    float check = get_single(old, AT_CHECK);
    if (check < 0 || check > 999999.0f) check = 0;
    char date[PAYEE_LENGTH];
    memset(date, ' ', sizeof date);
    /* The month: the number the first two characters begin with. */
    char month_text[3] = {0};
    int m = 0;
    for (int i = 0; i < 2; ++i)
        if (!blank((char)old[AT_PAYEE + i])) month_text[m++] = (char)old[AT_PAYEE + i];
    /* "1-" and " 7" give 1 and 7. Text without a number gives 0, which leaves the date blank, as
       13 does. */
    const double month = nearbyint(strtod(month_text, NULL));
    if (month >= 1 && month <= 12) memcpy(date, old + AT_PAYEE, 8);
    unsigned char image[RECORD_LENGTH];
    memcpy(image, last, RECORD_LENGTH);
    put_single(image, AT_CHECK, check);
    image[AT_KIND] = 26;
    /* These two bytes, the day and year of other records, come from the old start record, while
       the month byte stays that of the last record. */
    image[AT_DAY] = old[AT_DAY];
    image[AT_DAY + 1] = old[AT_DAY + 1];
    memcpy(image + AT_PAYEE, date, PAYEE_LENGTH);
    put_double(image, AT_AMOUNT, 0.0);
    /* Buffered output may fail only when the file is closed, so that result is checked too. */
    if (fwrite(image, 1, RECORD_LENGTH, f) != RECORD_LENGTH || fclose(f) != 0) die("cannot write", name);
}

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: import_floor TEXT-FILE DATA-FILE START-FILE delimited|undelimited\n");
        return 2;
    }
    const int delimited = strcmp(argv[4], "delimited") == 0;
    size_t size = 0;
    char *text = (char *)read_whole_file(argv[1], &size);

    /* The records go after the last whole record, never before record 3. */
    const long length = file_length(argv[2]);
    /* Records count from 1: 640 bytes hold ten, so the next is 11, at offset 640. With 650 bytes
       it is also 11, and the incomplete tail is overwritten. */
    long next = length < 0 ? 0 : length / RECORD_LENGTH + 1;
    if (next < FIRST_DATA_RECORD) next = FIRST_DATA_RECORD;
    /* "wb" would empty an existing file, so it is used only where there is none. */
    FILE *out = fopen(argv[2], length < 0 ? "wb" : "r+b");
    if (!out) die("cannot open", argv[2]);
    if (fseek(out, (next - 1) * RECORD_LENGTH, SEEK_SET) != 0) die("cannot seek", argv[2]);
    /* True only when the number was raised to 3. The gap, 128 bytes at most, is filled with zeros,
       which leaves the position where the first record goes. */
    if (length < (next - 1) * RECORD_LENGTH) {
        static const unsigned char zeros[2 * RECORD_LENGTH];
        fseek(out, length < 0 ? 0 : length, SEEK_SET);
        const size_t gap = (size_t)((next - 1) * RECORD_LENGTH - (length < 0 ? 0 : length));
        if (fwrite(zeros, 1, gap, out) != gap) die("cannot write", argv[2]);
    }

    /* A multiple of the record length, so used reaches it exactly, after 1024 records. */
    enum { BLOCK = 64 * 1024 };
    static unsigned char block[BLOCK];
    size_t used = 0;
    unsigned char last[RECORD_LENGTH] = {0};
    struct work r;
    memset(&r, 0, sizeof r);
    r.mark_a = r.mark_b = 'N';
    memset(r.payee, ' ', PAYEE_LENGTH);
    encode(last, &r);  /* what the start record takes when no line is stored */
    struct split s;
    memset(&s, 0, sizeof s);
    long line_number = 0;
    size_t at = 0;
    while (at < size) {
        const char *begin = text + at;
        const char *lf = memchr(begin, '\n', size - at);
        size_t n = lf ? (size_t)(lf - begin) : size - at;
        /* Moves past the line feed before n is trimmed below, so the trimming cannot shift the
           next line's start. */
        at += n + (lf != NULL);
        if (lf && n > 0 && begin[n - 1] == '\r') --n;  /* a bare CR is text */
        ++line_number;
        /* A UTF-8 byte order mark would otherwise become part of the first item. */
        if (line_number == 1 && n >= 3 && memcmp(begin, "\xEF\xBB\xBF", 3) == 0) begin += 3, n -= 3;
        size_t k = 0;
        while (k < n && (blank(begin[k]) || begin[k] == 26)) ++k;
        /* A blank line stores nothing and leaves an open split group open, but it counts in the
           line number. */
        if (k == n) continue;
        struct line l;
        if (delimited)
            read_delimited(begin, n, &l);
        else
            read_undelimited(begin, n, &l);
        if (n >= MAX_LINE) l.complete = 0;
        if (check_line(&l, &r, &s, next) != 0) {
            fprintf(stderr, "import_floor: line %ld would be questioned\n", line_number);
            return 1;
        }
        encode(block + used, &r);
        /* Kept apart from the block, whose bytes are reused after each write, because the start
           record is built from it. */
        memcpy(last, block + used, RECORD_LENGTH);
        used += RECORD_LENGTH;
        ++next;
        if (used == BLOCK) {
            if (fwrite(block, 1, used, out) != used) die("cannot write", argv[2]);
            used = 0;
        }
        /* Any record that is not a part ends the group. check_line has by then given it the sum. */
        if (r.kind != 'S') {
            s.open = 0;
        } else {
            if (!s.open) {
                s.open = 1;
                /* Set after check_line has passed the first part, so the group starts from checked
                   values. */
                s.kind = r.main_kind;
                s.month = r.month, s.day = r.day, s.year = r.year, s.check = r.check;
                s.sum = 0;
            }
            s.sum += r.amount;
        }
    }
    /* Parts without their main line are no complete group, so the run fails before the start
       record is touched. */
    if (s.open) {
        fprintf(stderr, "import_floor: the file ends inside a split group\n");
        return 1;
    }
    if (fwrite(block, 1, used, out) != used || fclose(out) != 0) die("cannot write", argv[2]);
    /* Comes last, so the balance is reset only after the data file has been written and closed
       without error. */
    write_start_record(argv[3], last);
    free(text);
    return 0;
}
