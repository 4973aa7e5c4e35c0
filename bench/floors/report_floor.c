/* Floor of the reports of quorvale-data on the checking accounts of a data
 * directory: each data file read in one piece, its records grouped (split
 * parts with their main record), checked, and printed as the same journal,
 * beancount file, CSV table, check lines or list. The investment file is
 * left to the program (the benchmark's directory has none).
 *
 *   report_floor journal|beancount|csv|check|list DIRECTORY
 */
#include "floor_common.h"

/* Length of one record in the name files; the first record holds a count as text, and the names
   begin at the third. */
#define NAME_LENGTH 20
/* Matches the upper clamp in read_names: a claimed count of 258 gives records 3 to 257, which are
   255 names. */
#define MAX_NAMES 255
/* Size of chart, declared and bean_names, which share one index; account_number stops the program
   rather than go past it. */
#define MAX_ACCOUNTS 4096

/* Set once in main before any output. The printing helpers read it to choose between journal and
   beancount syntax, and left_out reads it to keep notes out of the CSV table. */
enum Mode { JOURNAL, BEANCOUNT, CSV, CHECK, LIST } mode;
static const char *dir;

/* ---- output, in blocks of 64 KiB ---- */

enum { BLOCK = 64 * 1024 };
/* Twice a block, 131072 bytes: entry_done empties it between entries once 64 KiB are used, so the
   second half gives the entry being written room to finish. One piece handed to put must fit in
   the whole buffer. */
static char out[BLOCK + 65536];
static size_t used;

/* Also called at the end of main, because entry_done leaves anything below 64 KiB waiting here. A
   short write ends in die. */
static void flush_out(void) {
    if (fwrite(out, 1, used, stdout) != used) die("cannot write", "stdout");
    used = 0;
}
/* Called after a complete entry, so that a flush usually falls between entries; put and putch
   flush in mid-entry just when the buffer is full. */
static void entry_done(void) {
    if (used >= BLOCK) flush_out();
}
static void put(const char *s, size_t n) {
    if (used + n > sizeof out) flush_out();
    memcpy(out + used, s, n);
    used += n;
}
static void puts_(const char *s) { put(s, strlen(s)); }
static void putch(char c) {
    if (used + 1 > sizeof out) flush_out();
    out[used++] = c;
}
static void blanks(size_t n) {
    while (n--) putch(' ');
}
static void put_number(unsigned long long v) {
    char text[24];
    put(text, (size_t)put_unsigned(text, v));
}
/* Prints whole cents as a decimal amount without floating point: -1234 gives "-", then 1234 / 100
   = 12, ".", and the digits 3 and 4, so "-12.34". */
static void put_money(long long cents) {
    /* The negation is done in unsigned arithmetic, since negating the smallest long long would
       overflow. */
    unsigned long long a = cents < 0 ? 0ULL - (unsigned long long)cents : (unsigned long long)cents;
    if (cents < 0) putch('-');
    put_number(a / 100);
    putch('.');
    putch((char)('0' + a % 100 / 10));
    putch((char)('0' + a % 10));
}
/* Number of characters put_money will write, for lining up the amounts. For 123456 it starts at 4,
   and 123456 / 1000 = 123 adds three more, giving 7, the length of "1234.56". Keep the two in
   step. */
static int money_width(long long cents) {
    unsigned long long a = cents < 0 ? 0ULL - (unsigned long long)cents : (unsigned long long)cents;
    int n = (cents < 0) + 4;  /* sign, a digit, the point and two digits */
    for (a /= 1000; a; a /= 10) ++n;
    return n;
}
/* Takes a date as one decimal number, year * 10000 + month * 100 + day, the form used for dates
   throughout: 20240305 prints as 2024-03-05. In this form dates compare in time order as plain
   integers. */
static void put_iso(long date) {
    char text[10];
    long y = date / 10000;
    for (int i = 3; i >= 0; --i, y /= 10) text[i] = (char)('0' + y % 10);
    text[4] = '-';
    text[5] = (char)('0' + date / 1000 % 10);
    text[6] = (char)('0' + date / 100 % 10);
    text[7] = '-';
    text[8] = (char)('0' + date / 10 % 10);
    text[9] = (char)('0' + date % 10);
    put(text, 10);
}

/* ---- code page 437 as UTF-8 ---- */

static const char *const HIGH[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å", "É", "æ", "Æ", "ô", "ö", "ò",
    "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½",
    "¼", "¡", "«", "»", "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴",
    "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫",
    "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ",
    "ε", "∩", "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\xC2\xA0",
};

/* A text of the files: control bytes and blanks as one blank, none at the
 * ends; the length written. */
static size_t name_text(const unsigned char *cp, size_t n, char *to) {
    size_t k = 0;
    /* Starting as if a blank had just been written drops the leading blanks; the same flag folds a
       run of them into one. */
    int blank = 1;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = cp[i];
        if (c <= ' ' || c == 127) {
            if (!blank) to[k++] = ' ';
            blank = 1;
        } else if (c < 128) {
            to[k++] = (char)c;
            blank = 0;
        } else {
            /* A byte from 128 up becomes two or three bytes of UTF-8, so the target needs up to 3
               * n + 1 bytes: a name of 20 bytes can take 61, which fits the 64 of a name slot. */
            const size_t l = strlen(HIGH[c - 128]);
            memcpy(to + k, HIGH[c - 128], l);
            k += l;
            blank = 0;
        }
    }
    /* Runs are already folded, so at most one blank can stand at the end. */
    if (k && to[k - 1] == ' ') --k;
    to[k] = 0;
    return k;
}

/* ---- files ---- */

static unsigned char *read_file(const char *name, size_t *size) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    /* The trial open turns a file that cannot be opened into NULL, which the callers treat as an
       absent file. *size is then left as the caller set it. */
    FILE *f = fopen(path, "rb");
    if (!f) return NULL;
    fclose(f);
    return read_whole_file(path, size);
}

/* A name file as read. claimed is the number in record 1 after clamping, counted tells whether a
   number was there at all, and length is the size in bytes, kept for the checks. Name number n is
   in names[n - 1]. */
typedef struct {
    int present;
    int count;
    long claimed;
    int counted;
    char names[MAX_NAMES][64];
    size_t length;
} NameFile;

/* Record 1 gives a number that is 3 more than the count of names, and the names start at record 3.
   A claimed 8 reads records 3 to 7, so five names, the first at byte 40. An absent file leaves
   everything 0. */
static void read_names(const char *name, NameFile *f) {
    size_t size = 0;
    unsigned char *b = read_file(name, &size);
    f->present = b != NULL;
    f->count = 0;
    f->length = size;
    f->counted = 0;
    f->claimed = 0;
    if (!b) return;
    if (size >= NAME_LENGTH) {
        char field[NAME_LENGTH + 1];
        /* The field has no terminating zero in the file, so it is copied and ended before strtod
           reads it. */
        memcpy(field, b, NAME_LENGTH);
        field[NAME_LENGTH] = 0;
        char *end = NULL;
        double claimed = strtod(field, &end);
        f->counted = end != field;
        /* Clamped before lround, so that huge values and infinities fit a long. A nan passes both
           comparisons and becomes 0 in the isfinite test. */
        if (claimed > 1e6) claimed = 1e6;
        if (claimed < -1e6) claimed = -1e6;
        f->claimed = isfinite(claimed) ? lround(claimed) : 0;
        /* At least 3, so that a small or negative claim gives no names; at most 258, so that names
           is not overrun. */
        long count = f->claimed < 3 ? 3 : f->claimed > 258 ? 258 : f->claimed;
        for (long r = 3; r < count; ++r) {
            const size_t at = (size_t)(r - 1) * NAME_LENGTH;
            char *to = f->names[f->count++];
            /* Just whole records are read. With 65 bytes the usable size is 60: record 3 ends at
               60 and is taken, while record 4 gets an empty name, which keeps the count as
               claimed. */
            if (at + NAME_LENGTH <= size - size % NAME_LENGTH) name_text(b + at, NAME_LENGTH, to);
            else to[0] = 0;
            /* Drops a leading "^". strlen still counts that character, so moving as many bytes
               from to + 1 brings the terminating zero along. */
            if (to[0] == '^') memmove(to, to + 1, strlen(to));
        }
    }
    free(b);
}

/* Numbers count from 1. Zero and numbers past the count give an empty string, never NULL, so
   callers test the first character and put a default name in its place. */
static const char *name_of(const NameFile *f, int n) { return n >= 1 && n <= f->count ? f->names[n - 1] : ""; }

/* Indexed by the account number 1 to 16; slot 0 is not used. */
static char account_names[17][64];

/* Takes one item per account in file order. If the file is absent or has fewer items, the
   remaining accounts get the default name below. */
static void read_account_names(void) {
    size_t size = 0;
    unsigned char *b = read_file("ACCOUNT.QV7", &size);
    size_t at = 0;
    for (int n = 1; n <= 16; ++n) {
        unsigned char item[256];
        size_t k = 0;
        int have = 0;
        if (b && at < size) {
            /* An item: up to a comma or a line end, quotes removed. */
            while (at < size && (b[at] == ' ')) ++at;
            /* A quoted item may contain commas: "Home, joint",Savings gives the two names Home,
               joint and Savings. What follows the closing quote is skipped up to the separator. */
            if (at < size && b[at] == '"') {
                ++at;
                while (at < size && b[at] != '"' && k < sizeof item) item[k++] = b[at++];
                if (at < size) ++at;
                while (at < size && b[at] != ',' && b[at] != '\n') ++at;
            } else {
                /* Stopping at a carriage return as well keeps it out of the name; the loop after
                   it then moves on to the comma or line feed. */
                while (at < size && b[at] != ',' && b[at] != '\n' && b[at] != '\r' && k < sizeof item)
                    item[k++] = b[at++];
                while (at < size && b[at] != ',' && b[at] != '\n') ++at;
            }
            /* Steps over the separator, so that the next account starts on its own item. */
            if (at < size) ++at;
            have = 1;
        }
        account_names[n][0] = 0;
        if (have) name_text(item, k, account_names[n]);
        if (account_names[n][0] == '^') memmove(account_names[n], account_names[n] + 1, strlen(account_names[n]));
        /* Every account ends up with a name that is not empty; the chart, the headings and the CSV
           rows rely on that. */
        if (!account_names[n][0]) snprintf(account_names[n], sizeof account_names[n], "Checking Account %d", n);
    }
    free(b);
}

/* ---- records ---- */

typedef struct {
    /* Points into the bytes of the DataFile, so a Rec is valid until free_data. rec is the number
       shown to the user, counted from 1, and an empty fault means that none was found. */
    const unsigned char *r;
    long rec;
    char fault[128];
} Rec;

/* Takes a year of two digits. The plain test by 4 is exact here, because the years stand for 1950
   to 2049 and 2000 was a leap year. */
static int record_date(int m, int d, int y) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || y < 0 || y > 99) return 0;
    return d <= days[m - 1] + (m == 2 && y % 4 == 0);
}
/* Returns 0 for an impossible date, and callers use that as "no date". Years below 50 belong to
   2000: 12/31/99 gives 19991231 and 3/5/24 gives 20240305. */
static long date_of(const unsigned char *r) {
    const int m = r[AT_MONTH], d = r[AT_DAY], y = r[AT_YEAR];
    if (!record_date(m, d, y)) return 0;
    return (y < 50 ? 2000 + y : 1900 + y) * 10000L + m * 100L + d;
}
/* Puts the eight bytes together from the last, most significant one down, whatever the byte order
   of the machine. The stored bits are not adjusted, so a nan or infinity stays visible to the
   checks. */
static double raw_double(const unsigned char *r, int at) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | r[at + i];
    double v;
    memcpy(&v, &bits, sizeof v);
    return v;
}
static float raw_single(const unsigned char *r, int at) {
    uint32_t bits = (uint32_t)r[at] | (uint32_t)r[at + 1] << 8 | (uint32_t)r[at + 2] << 16 | (uint32_t)r[at + 3] << 24;
    float v;
    memcpy(&v, &bits, sizeof v);
    return v;
}
/* Very large values switch to %g, because %.2f could write some 300 digits and the message would
   be cut short. */
static void value_text(char *to, size_t n, double v) {
    if (isnan(v)) snprintf(to, n, "nan");
    else if (isinf(v)) snprintf(to, n, v < 0 ? "-inf" : "inf");
    else snprintf(to, n, fabs(v) < 1e12 ? "%.2f" : "%g", v);
}

/* Stores the first fault met and stops, so the order of the tests decides the message: kind, date,
   amount, then shares or check number. Records are judged alone here; faults between records are
   left to the callers. */
static void find_fault(Rec *x, int investment) {
    const unsigned char *r = x->r;
    const char kind = (char)r[AT_KIND];
    const char *kinds = investment ? "PSINDVFECZ" : "BCDIMOPRUWSZ";
    char v[64];
    x->fault[0] = 0;
    /* Zero is tested by itself because strchr also finds the terminating zero of the list and
       would accept it as a kind. */
    if (kind == 0 || !strchr(kinds, kind)) {
        const unsigned char k = (unsigned char)kind;
        if (k > 32 && k < 127) snprintf(x->fault, sizeof x->fault, "unknown kind %u \"%c\"", k, kind);
        else snprintf(x->fault, sizeof x->fault, "unknown kind %u", k);
        return;
    }
    /* Kind Z may carry any date; its amount and check number are still tested below. */
    if (kind != 'Z' && !record_date(r[AT_MONTH], r[AT_DAY], r[AT_YEAR])) {
        snprintf(x->fault, sizeof x->fault, "impossible date %02d/%02d/%02d", r[AT_MONTH], r[AT_DAY], r[AT_YEAR] % 100);
        return;
    }
    const double amount = raw_double(r, AT_AMOUNT);
    /* A split part is judged by the kind of its main record, so a part of an opening balance may
       be negative too. */
    const char effective = kind == 'S' && !investment ? (char)r[AT_MAIN_KIND] : kind;
    if (isnan(amount)) {
        snprintf(x->fault, sizeof x->fault, "amount nan, not a number");
        return;
    }
    /* This also catches both infinities; nan has to be tested before it, since it compares false
       with everything. */
    if (fabs(amount) > 9999999.99) {
        value_text(v, sizeof v, amount);
        snprintf(x->fault, sizeof x->fault, "amount %s beyond 9999999.99", v);
        return;
    }
    /* The direction of a movement comes from the kind, not from the sign of the amount, so a
       negative amount is accepted just for an opening balance. */
    if (amount < 0 && (investment || effective != 'O')) {
        value_text(v, sizeof v, amount);
        snprintf(x->fault, sizeof x->fault, "amount %s below 0 (only an opening balance, kind \"O\", may be)", v);
        return;
    }
    if (investment) {
        const double shares = raw_double(r, AT_QUANTITY);
        if (!isfinite(shares) || shares < 0 || shares > 9999999.999) {
            value_text(v, sizeof v, shares);
            snprintf(x->fault, sizeof x->fault, "shares %s outside 0-9999999.999", v);
        }
        return;
    }
    const float check = raw_single(r, AT_CHECK);
    if (!isfinite(check) || check < 0 || check > 999999) {
        value_text(v, sizeof v, check);
        snprintf(x->fault, sizeof x->fault, "check number %s outside 0-999999", v);
    }
}

/* Sign of a record's effect on its sub-account: -1 takes money out, 1 brings it in, 0 moves
   nothing. A split part takes the sign of its main record's kind. */
static int movement(const unsigned char *r) {
    const char k = r[AT_KIND] == 'S' ? (char)r[AT_MAIN_KIND] : (char)r[AT_KIND];
    if (k == 'C' || k == 'W' || k == 'P') return -1;
    if (k == 'D' || k == 'I' || k == 'R' || k == 'O') return 1;
    return 0;
}

/* Rounds instead of cutting off: 0.29 * 100 comes to slightly less than 29 in binary and would
   lose a cent. All sums and comparisons are then made on whole cents. */
static long long cents_of(const unsigned char *r) { return llround(get_double(r, AT_AMOUNT) * 100); }

/* A data file: its records and faults. */
typedef struct {
    /* length is the size of the file in bytes and may include an incomplete last record; count
       covers just the records after the first two. */
    int present;
    size_t length;
    unsigned char *bytes;
    long count;
    Rec *recs;
} DataFile;

/* The first two records of the file are not data. A file of 10 whole records gives count 8, and
   REC 1 is its third record. For an absent file bytes and recs are NULL, so free_data can be
   called either way. */
static void read_data(const char *name, int investment, DataFile *f) {
    f->bytes = read_file(name, &f->length);
    f->present = f->bytes != NULL;
    f->count = 0;
    f->recs = NULL;
    if (!f->present) return;
    const long whole = (long)(f->length / RECORD_LENGTH);
    f->count = whole > 2 ? whole - 2 : 0;
    /* One element more than needed, so that an empty file does not ask malloc for 0 bytes. */
    f->recs = malloc((size_t)(f->count + 1) * sizeof(Rec));
    for (long i = 0; i < f->count; ++i) {
        f->recs[i].r = f->bytes + (size_t)(i + 2) * RECORD_LENGTH;
        f->recs[i].rec = i + 1;
        find_fault(&f->recs[i], investment);
    }
}
/* Ends the life of every Rec, and of the payee pointers that postings hold, so nothing may still
   be waiting to be printed. */
static void free_data(DataFile *f) {
    free(f->bytes);
    free(f->recs);
}

/* Groups: first..last records (indices); main the main record; shape 0 a
 * record alone, 1 parts and their main record, 2 parts without one. */
typedef struct {
    /* main is -1 for shape 2, so look at shape before using it as an index. */
    long first, last, main;
    int shape;
} Group;

/* Fills g with the group starting at record i and returns the index after it. That index is
   greater than i in every case, so the loops that call this come to an end. Needs i < count. */
static long next_group(const DataFile *f, long i, Group *g) {
    g->first = i;
    if (f->recs[i].r[AT_KIND] != 'S') {
        g->last = g->main = i;
        g->shape = 0;
        return i + 1;
    }
    long e = i;
    while (e < f->count && f->recs[e].r[AT_KIND] == 'S') ++e;
    /* The record after the run of parts closes the group if it is marked as split and its kind is
       the one named by the first part. Parts S, S for kind C followed by a C record marked S make
       one group of three. */
    if (e < f->count && f->recs[e].r[AT_MAIN_KIND] == 'S' && f->recs[e].r[AT_KIND] == f->recs[i].r[AT_MAIN_KIND]) {
        g->last = g->main = e;
        g->shape = 1;
        return e + 1;
    }
    /* The record that did not fit is not consumed; it is returned as the start of the next group. */
    g->last = e - 1;
    g->main = -1;
    g->shape = 2;
    return e;
}

/* One fault in a part or in the main record condemns the whole group, since a split with a part
   missing would no longer add up. Kinds Z, B and U are passed over: they move no money. */
static const Rec *faulty(const DataFile *f, const Group *g) {
    for (long p = g->first; p <= g->last; ++p) {
        const char k = (char)f->recs[p].r[AT_KIND];
        if (f->recs[p].fault[0] && k != 'Z' && k != 'B' && k != 'U') return &f->recs[p];
    }
    return NULL;
}

/* Counts the parts without the main record: first 4 and main 6 are two parts. The REC numbers of a
   group are consecutive, so the last follows from the count. */
static void parts_text(const DataFile *f, const Group *g, char *to, size_t n) {
    const long parts = g->shape == 1 ? g->main - g->first : g->last - g->first + 1;
    const long a = f->recs[g->first].rec, b = f->recs[g->first + parts - 1].rec;
    if (parts == 1) snprintf(to, n, "split part REC %ld", a);
    else snprintf(to, n, "split parts REC %ld-%ld", a, b);
}
static void orphans_text(const DataFile *f, const Group *g, char *to, size_t n) {
    char parts[64], kind[8] = "";
    parts_text(f, g, parts, sizeof parts);
    const unsigned char k = f->recs[g->first].r[AT_MAIN_KIND];
    /* A blank or control byte leaves the kind empty in the message; other bytes are converted to
       UTF-8, which takes at most three bytes and the zero. */
    if (k > ' ' && k != 127) name_text(&k, 1, kind);
    snprintf(to, n, "%s cut off: no main record of kind \"%s\" after %s", parts, kind,
             g->last == g->first ? "it" : "them");
}

/* ---- start records ---- */

typedef struct {
    /* A start record, the stored balance of one sub-account. cents 0 is treated as "not known" and
       date 0 as "no usable date". cents and date are filled in even when fault is set. */
    int present;
    char fault[128];
    long long cents;
    long date;
} Start;

/* Fills s[0] onwards, where s[n] belongs to sub-account n + 1; s needs room for 255. Returns the
   number of records, or -1 for an absent file, which differs from 0 for an empty one. Here no
   leading records are skipped. */
static int read_starts(const char *name, Start *s, size_t *length) {
    size_t size = 0;
    unsigned char *b = read_file(name, &size);
    *length = size;
    if (!b) return -1;
    int count = (int)(size / RECORD_LENGTH);
    if (count > 255) count = 255;
    for (int n = 0; n < count; ++n) {
        const unsigned char *r = b + (size_t)n * RECORD_LENGTH;
        Start *x = &s[n];
        memset(x, 0, sizeof *x);
        int zero = 1;
        for (int i = 0; i < RECORD_LENGTH; ++i) zero &= r[i] == 0;
        /* A record of zeros counts as not there; present stays 0, but the slot is kept so that the
           numbering holds. */
        if (zero) continue;
        x->present = 1;
        double balance = get_double(r, AT_AMOUNT);
        /* Limits the value before it is turned into cents. The fault test further down reads the
           stored number again, so this limit does not hide an excessive balance. */
        if (fabs(balance) > 100000000.0) balance = 99999999.99;
        /* Below one cent counts as 0, that is, not known; without this 0.006 would be rounded up
           to a cent and asserted. */
        if (fabs(balance) < 0.01) balance = 0;
        x->cents = llround(balance * 100);
        char text[9];
        memcpy(text, r + AT_PAYEE, 8);
        text[8] = 0;
        int blank = 1;
        for (int i = 0; i < 8; ++i) blank &= text[i] == ' ';
        /* The values of characters 1-2, 4-5 and 7-8. */
        char part[3] = {0};
        /* Two characters are copied at a time and the third byte of part stays zero, which ends
           the text for atoi. "03/05/24" gives 3, 5 and 24; the separators are not looked at. Text
           that is no number gives 0, which record_date refuses as a month. */
        memcpy(part, text, 2);
        const int m = atoi(part);
        memcpy(part, text + 3, 2);
        const int d = atoi(part);
        memcpy(part, text + 6, 2);
        const int y = atoi(part);
        /* A blank date is allowed and leaves date 0; a date that is filled in but impossible is
           reported as a fault below. */
        if (!blank && record_date(m, d, y)) x->date = (y < 50 ? 2000 + y : 1900 + y) * 10000L + m * 100L + d;
        const double raw = raw_double(r, AT_AMOUNT);
        const float check = raw_single(r, AT_CHECK);
        char v[64];
        if (r[0] != 26) {
            snprintf(x->fault, sizeof x->fault, "not a start record (first byte %u)", r[0]);
        } else if (!blank && !x->date) {
            char shown[64];
            name_text((const unsigned char *)text, 8, shown);
            snprintf(x->fault, sizeof x->fault, "impossible balance date \"%s\"", shown);
        } else if (!isfinite(raw) || fabs(raw) > 100000000.0) {
            value_text(v, sizeof v, raw);
            snprintf(x->fault, sizeof x->fault, "balance %s beyond 100000000.00", v);
        } else if (!isfinite(check) || check < 0 || check > 999999) {
            value_text(v, sizeof v, check);
            snprintf(x->fault, sizeof x->fault, "last check number %s outside 0-999999", v);
        }
    }
    free(b);
    return count;
}

/* ---- the chart: accounts named once ---- */

static char *chart[MAX_ACCOUNTS];
/* An account is known by its index in chart. Entries are added and not removed, so a number stays
   valid over all sixteen checking accounts, and equal names share one number. */
static int chart_count;
/* Set once the journal's account line for that number is written, so that it appears a single time
   in the output. */
static char declared[MAX_ACCOUNTS];
static char *bean_names[MAX_ACCOUNTS];

/* The copies are kept until the program ends; chart and bean_names hold them. */
static char *copy_text(const char *s) {
    const size_t n = strlen(s) + 1;
    char *c = malloc(n);
    if (!c) die("out of memory for", s);
    return memcpy(c, s, n);
}

/* Finds the number of a name or adds it. The search is linear, which is why bank and group_account
   keep the numbers they have already got. */
static int account_number(const char *name) {
    for (int i = 0; i < chart_count; ++i)
        if (strcmp(chart[i], name) == 0) return i;
    if (chart_count == MAX_ACCOUNTS) die("too many accounts", name);
    chart[chart_count] = copy_text(name);
    return chart_count++;
}

/* ":" separates the levels of an account name, so one inside a user's name would add a level; it
   becomes "-". The text keeps its length. */
static void segment(const char *name, char *to) {
    for (; *name; ++name) *to++ = *name == ':' ? '-' : *name;
    *to = 0;
}

/* The names of one checking account's postings. */
static int banks[256], expenses[256], incomes[256], opening = -1;
/* The names of the checking account being printed, loaded by reset_account, which must run before
   bank and group_account are used. */
static NameFile subs, groups;
static int account_now;

/* Returns the chart number of a sub-account, building its name at first use; -1 marks a slot not
   yet filled. The array has 256 slots because the number comes from a single byte. */
static int bank(int sub) {
    if (banks[sub] < 0) {
        char name[64], a[64], s[64], full[256];
        if (name_of(&subs, sub)[0]) snprintf(name, sizeof name, "%s", name_of(&subs, sub));
        else snprintf(name, sizeof name, "sub-account %d", sub);
        segment(account_names[account_now], a);
        segment(name, s);
        snprintf(full, sizeof full, "assets:checking:%s:%s", a, s);
        banks[sub] = account_number(full);
    }
    return banks[sub];
}
/* The same group number can lead to two accounts: group 3 named Food is expenses:Food for money
   going out and income:Food for money coming in. Number 0 has no name and becomes "unassigned". */
static int group_account(int number, int direction) {
    int *slot = direction < 0 ? &expenses[number] : &incomes[number];
    if (*slot < 0) {
        char name[64], s[64], full[256];
        if (name_of(&groups, number)[0]) snprintf(name, sizeof name, "%s", name_of(&groups, number));
        else if (number == 0) snprintf(name, sizeof name, "unassigned");
        else snprintf(name, sizeof name, "group %d", number);
        segment(name, s);
        snprintf(full, sizeof full, "%s:%s", direction < 0 ? "expenses" : "income", s);
        *slot = account_number(full);
    }
    return *slot;
}
/* Unlike the other slots, this one is not cleared by reset_account: one equity account serves all
   checking accounts. */
static int opening_balances(void) {
    if (opening < 0) opening = account_number("equity:opening balances");
    return opening;
}

/* A beancount name: components of letters, digits and "-", capitalised;
 * names already given get "-2", "-3", ... */
static const char *bean_name(int account) {
    /* At first use this also prints the account's open line, so call it between entries and not
       while a transaction is being written. */
    if (bean_names[account]) return bean_names[account];
    char name[512];
    size_t k = 0;
    const char *p = chart[account];
    while (1) {
        size_t start = k;
        /* Characters that are not allowed become one "-", and none is put at the start of a
           component: expenses:Food & drink turns into Expenses:Food-drink. Bytes from 128 up are
           UTF-8 and are kept. */
        for (; *p && *p != ':'; ++p) {
            const unsigned char c = (unsigned char)*p;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 128) name[k++] = (char)c;
            else if (k > start && name[k - 1] != '-') name[k++] = '-';
        }
        while (k > start && name[k - 1] == '-') --k;
        /* A component left with nothing would make two colons meet, so it gets a letter. */
        if (k == start) name[k++] = 'X';
        if (name[start] >= 'a' && name[start] <= 'z') name[start] = (char)(name[start] - 'a' + 'A');
        if (!*p) break;
        name[k++] = ':';
        ++p;
    }
    name[k] = 0;
    char unique[540];
    snprintf(unique, sizeof unique, "%s", name);
    /* Different chart names can come out alike, such as "a b" and "a-b". The suffix is put on the
       plain name each time, so the third one ends in -3 and not in -2-3. */
    for (int n = 2;; ++n) {
        int taken = 0;
        for (int i = 0; i < chart_count && !taken; ++i) taken = bean_names[i] && strcmp(bean_names[i], unique) == 0;
        if (!taken) break;
        snprintf(unique, sizeof unique, "%s-%d", name, n);
    }
    bean_names[account] = copy_text(unique);
    /* No date can come before this one, since years of two digits begin at 1950, so the account is
       open for every entry. */
    puts_("1950-01-01 open ");
    puts_(unique);
    putch('\n');
    return bean_names[account];
}

/* ---- journal and beancount ---- */

typedef struct {
    /* One line of a transaction. comment points straight at the payee field in the file's bytes,
       which has a fixed length and no terminating zero; text takes precedence over it. balance has
       a meaning just when asserts is set. */
    int account;
    long long cents;
    const unsigned char *comment; /* a part's payee, or NULL */
    const char *text;             /* a comment of its own */
    int asserts;
    long long balance;
} Post;

static void note(const char *text) {
    puts_("; ");
    puts_(text);
    puts_("\n\n");
    entry_done();
}

/* The message goes to stderr in every mode that uses it, and into the output as a comment except
   for CSV, where it would break the table. */
static void left_out(const char *where, const char *what) {
    fprintf(stderr, "quorvale-data: %s: %s, left out\n", where, what);
    if (mode == CSV) return;
    char line[512];
    snprintf(line, sizeof line, "%s: %s, left out", where, what);
    note(line);
}

/* ";" would begin a comment in the journal. */
static void put_text(const char *s, size_t n) {
    for (size_t i = 0; i < n; ++i) putch(mode == JOURNAL && s[i] == ';' ? ',' : s[i]);
}
/* Quotes and backslashes are escaped, as beancount strings need. */
static void put_string(const char *s, size_t n) {
    putch('"');
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '"' || s[i] == '\\') putch('\\');
        putch(s[i]);
    }
    putch('"');
}

/* A beancount balance holds at the start of its day, so a balance for the end of a day is dated
   one day later: 19991231 gives 20000101. */
static long next_day(long date) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long y = date / 10000, m = date / 100 % 100, d = date % 100 + 1;
    if (d > days[m - 1] + (m == 2 && y % 4 == 0)) {
        d = 1;
        if (++m > 12) m = 1, ++y;
    }
    return y * 10000 + m * 100 + d;
}

/* Declared ahead because the two functions call each other: transaction uses it in beancount mode,
   while it uses transaction in journal mode. The mode keeps this from going round in circles. */
static void balance_check(long date, int account, long long balance, const char *comment);

/* Prints one complete entry. The callers see to it that the posts add up to 0. A status or code of
   0 means there is none, and the payee is taken by its length. */
static void transaction(long date, char status, long code, const char *payee, size_t payee_length,
                        const char *const *comments, int ncomments, const Post *posts, int nposts) {
    int opened = 0;
    for (int i = 0; i < nposts; ++i) {
        /* New accounts are declared in a pass of their own before the first line of the entry,
           because a declaration may not stand between its postings. */
        if (mode == JOURNAL && !declared[posts[i].account]) {
            declared[posts[i].account] = 1;
            puts_("account ");
            puts_(chart[posts[i].account]);
            putch('\n');
            opened = 1;
        } else if (mode == BEANCOUNT && !bean_names[posts[i].account]) {
            bean_name(posts[i].account);
            opened = 1;
        }
    }
    if (opened) putch('\n');
    put_iso(date);
    if (mode == JOURNAL) {
        if (status) putch(' '), putch(status);
        if (code > 0) {
            puts_(" (");
            put_number((unsigned long long)code);
            putch(')');
        } else if (payee_length && strchr("*!(", payee[0])) {
            /* An empty code keeps a payee that begins with "*", "!" or "(" from being read as a
               status or code. */
            puts_(" ()");
        }
        if (payee_length) putch(' '), put_text(payee, payee_length);
        putch('\n');
    } else {
        puts_(status == '*' ? " * " : status == '!' ? " ! " : " txn ");
        put_string(payee, payee_length);
        putch('\n');
        if (code > 0) {
            puts_("  check: \"");
            put_number((unsigned long long)code);
            puts_("\"\n");
        }
    }
    const char *indent = mode == JOURNAL ? "    " : "  ";
    for (int i = 0; i < ncomments; ++i) {
        puts_(indent);
        puts_("; ");
        puts_(comments[i]);
        putch('\n');
    }
    for (int i = 0; i < nposts; ++i) {
        const Post *p = &posts[i];
        const char *name = mode == JOURNAL ? chart[p->account] : bean_names[p->account];
        const size_t at = strlen(indent) + strlen(name);
        puts_(indent);
        puts_(name);
        const size_t width = (size_t)money_width(p->cents);
        /* Makes the amount end at column 60: with 30 characters so far and an amount 7 wide, 23
           blanks. Longer names still get two, since account names may contain single blanks and
           need two to mark their end. */
        blanks(at + 2 + width < 60 ? 60 - at - width : 2);
        put_money(p->cents);
        puts_(" USD");
        if (p->asserts && mode == JOURNAL) {
            puts_(" = ");
            put_money(p->balance);
            puts_(" USD");
        }
        if (p->comment || p->text) {
            char text[128];
            /* A payee that is blank throughout gives length 0, and no comment is started. */
            size_t n = p->text ? strlen(strcpy(text, p->text)) : name_text(p->comment, PAYEE_LENGTH, text);
            if (n) {
                puts_("  ; ");
                put_text(text, n);
            }
        }
        putch('\n');
    }
    putch('\n');
    /* Beancount has no assertion on a posting, so the balance follows as a directive of its own.
       The journal has written it beside the amount already. */
    if (mode == BEANCOUNT)
        for (int i = 0; i < nposts; ++i)
            if (posts[i].asserts) balance_check(date, posts[i].account, posts[i].balance, "");
    entry_done();
}

/* States that an account holds the given balance at the end of the day. */
static void balance_check(long date, int account, long long balance, const char *comment) {
    if (mode == JOURNAL) {
        const char *comments[1] = {comment};
        /* In the journal this is a transaction with a single posting of 0.00 that carries the
           assertion, so it balances by itself. The 20 passed below is the length of the payee
           text. */
        Post p = {account, 0, NULL, NULL, 1, balance};
        transaction(date, 0, 0, "Start record balance", 20, comments, 1, &p, 1);
        return;
    }
    if (!bean_names[account]) {
        bean_name(account);
        putch('\n');
    }
    if (comment[0]) {
        puts_("; ");
        puts_(comment);
        putch('\n');
    }
    put_iso(next_day(date));
    puts_(" balance ");
    puts_(bean_names[account]);
    puts_("  ");
    put_money(balance);
    puts_(" USD\n\n");
    entry_done();
}

/* State of the checking account in hand: index n stands for sub-account n + 1 in starts, reached
   and start_done. journal loads and clears them, reach adds up the records, and starts_before and
   start_notes print the result. */
static Start starts[255];
static int start_count;
/* In cents: the sum of what the records move up to and including the start record's balance date. */
static long long reached[256];
static int start_done[256];
static char start_name[32];

/* Whether the start record can be stated as a balance: present, without fault, with a known amount
   and a date. start_notes reports the others. */
static int asserts(int i) {
    return starts[i].present && !starts[i].fault[0] && starts[i].cents != 0 && starts[i].date != 0;
}

/* Prints the waiting balances dated before the given day, earliest first. The comparison is
   strict: a balance of March 5 comes out before the first transaction of March 6, so the movements
   of March 5 itself are in front of it. */
static void starts_before(long date) {
    while (1) {
        int best = -1;
        for (int i = 0; i < start_count; ++i)
            if (!start_done[i] && asserts(i) && starts[i].date < date && (best < 0 || starts[i].date < starts[best].date))
                best = i;
        if (best < 0) return;
        start_done[best] = 1;
        const int sub = best + 1;
        char where[64];
        snprintf(where, sizeof where, "%s record %d", start_name, sub);
        /* What the records do not explain. A stored 500.00 with 420.00 reached gives 80.00, posted
           to the sub-account against the opening balances, and the assertion of 500.00 then holds. */
        const long long missing = starts[best].cents - reached[best];
        if (missing == 0) {
            balance_check(starts[best].date, bank(sub), starts[best].cents, where);
            continue;
        }
        char comment[256];
        int n = snprintf(comment, sizeof comment, "%s: balance ", where);
        /* The sign is written apart because dividing -50 by 100 gives 0, and -0.50 would lose its
           minus. */
        n += snprintf(comment + n, sizeof comment - (size_t)n, "%s%lld.%02lld on %04ld-%02ld-%02ld", starts[best].cents < 0 ? "-" : "",
                      llabs(starts[best].cents) / 100, llabs(starts[best].cents) % 100, starts[best].date / 10000,
                      starts[best].date / 100 % 100, starts[best].date % 100);
        snprintf(comment + n, sizeof comment - (size_t)n, ", the records up to that date give %s%lld.%02lld",
                 reached[best] < 0 ? "-" : "", llabs(reached[best]) / 100, llabs(reached[best]) % 100);
        const char *comments[1] = {comment};
        Post posts[2] = {{bank(sub), missing, NULL, NULL, 1, starts[best].cents},
                         {opening_balances(), -missing, NULL, NULL, 0, 0}};
        transaction(starts[best].date, 0, 0, "Start record balance", 20, comments, 1, posts, 2);
    }
}

/* Runs after the transactions and explains, for this account, the start records that made no
   assertion; those that did are skipped. */
static void start_notes(void) {
    for (int i = 0; i < start_count; ++i) {
        const Start *s = &starts[i];
        char where[64], line[256];
        snprintf(where, sizeof where, "%s record %d", start_name, i + 1);
        if (s->fault[0]) {
            left_out(where, s->fault);
            continue;
        }
        if (!s->present || asserts(i)) continue;
        int n = snprintf(line, sizeof line, "%s: balance %s%lld.%02lld", where, s->cents < 0 ? "-" : "", llabs(s->cents) / 100,
                         llabs(s->cents) % 100);
        if (s->date)
            n += snprintf(line + n, sizeof line - (size_t)n, " on %04ld-%02ld-%02ld", s->date / 10000, s->date / 100 % 100,
                          s->date % 100);
        snprintf(line + n, sizeof line - (size_t)n, "%s",
                 s->cents == 0 ? ", not known (as an import leaves it): the records give the balance"
                 : !s->date    ? ", no balance date, not used"
                               : ", outside the dates asked for, not used");
        note(line);
    }
}

/* Cleared is tested first, so mark A decides over the print mark. */
static char status_of(const unsigned char *r) {
    if (r[AT_MARK_A] == 'Y') return '*';
    if (r[AT_PRINT_MARK] == 'y' || r[AT_PRINT_MARK] == 'n') return '!';
    return 0;
}

/* Each transaction is held back until the next record that is not a memo, because the memos after
   it become its comments. Whatever else comes up flushes it first, which keeps the output in the
   order of the file. */
static void transactions_of(const char *file, const DataFile *f) {
    long i = 0;
    int holding = 0;
    Group g;
    /* The transaction held for memos after it, printed at the next record. */
    static Post posts[4096];
    int nposts = 0;
    static const char *comments[4096];
    static char memo_texts[4096][64];
    int ncomments = 0;
    long date = 0, code = 0;
    char status = 0;
    char payee[128];
    size_t payee_length = 0;
/* Prints the held transaction, if there is one. The counts are not reset here but where the next
   transaction is set up. */
#define FLUSH()                                                                                   \
    do {                                                                                          \
        if (holding) transaction(date, status, code, payee, payee_length, comments, ncomments, posts, nposts); \
        holding = 0;                                                                              \
    } while (0)
    while (i < f->count) {
        i = next_group(f, i, &g);
        char where[64];
        if (g.shape == 2) {
            char what[256];
            orphans_text(f, &g, what, sizeof what);
            snprintf(where, sizeof where, "%s REC %ld", file, f->recs[g.first].rec);
            /* Flushed before the note is written; otherwise the note would stand in front of a
               transaction that precedes it in the file. */
            FLUSH();
            left_out(where, what);
            continue;
        }
        const Rec *bad = faulty(f, &g);
        if (bad) {
            char what[256];
            if (g.shape == 1)
                snprintf(what, sizeof what, "%s (split group REC %ld-%ld)", bad->fault, f->recs[g.first].rec,
                         f->recs[g.main].rec);
            else
                snprintf(what, sizeof what, "%s", bad->fault);
            snprintf(where, sizeof where, "%s REC %ld", file, bad->rec);
            FLUSH();
            left_out(where, what);
            continue;
        }
        const unsigned char *m = f->recs[g.main].r;
        if (m[AT_KIND] == 'M') {
            /* A memo joins the transaction still held. With none, as after a record left out, it
               is printed as a dated note instead. */
            if (holding) {
                name_text(m + AT_PAYEE, PAYEE_LENGTH, memo_texts[ncomments]);
                comments[ncomments] = memo_texts[ncomments];
                ++ncomments;
            } else {
                char text[64], line[128];
                name_text(m + AT_PAYEE, PAYEE_LENGTH, text);
                const long d = date_of(m);
                snprintf(line, sizeof line, "%04ld-%02ld-%02ld memo: %s", d / 10000, d / 100 % 100, d % 100, text);
                note(line);
            }
            continue;
        }
        /* A local sign, 1 or -1; it hides the directory name of the same name at the top. */
        const int dir = movement(m);
        /* Records that move nothing are not printed, but they end the holding, so a memo behind
           them does not go to the transaction before. */
        if (dir == 0) {
            FLUSH();
            continue;
        }
        const long long total = dir * cents_of(m);
        /* Must come before date and the other held values are overwritten. starts_before follows
           it, so that due balances stand between the old transaction and the new one. */
        FLUSH();
        date = date_of(m);
        starts_before(date);
        holding = 1;
        status = status_of(m);
        const float check = get_single(m, AT_CHECK);
        /* 0 stands for no check number, and transaction then prints none. */
        code = check >= 1 ? lroundf(check) : 0;
        payee_length = name_text(m + AT_PAYEE, PAYEE_LENGTH, payee);
        ncomments = 0;
        nposts = 0;
        const int sub = m[AT_SUB_ACCOUNT];
        /* Money brought in at the start has no group; it comes from the equity account. A negative
           opening balance simply turns both signs. */
        if (m[AT_KIND] == 'O') {
            posts[nposts++] = (Post){bank(sub), total, NULL, NULL, 0, 0};
            posts[nposts++] = (Post){opening_balances(), -total, NULL, NULL, 0, 0};
        } else if (g.shape == 1) {
            long long parts = 0;
            for (long p = g.first; p < g.main; ++p) {
                const long long c = dir * cents_of(f->recs[p].r);
                parts += c;
                posts[nposts++] = (Post){group_account(f->recs[p].r[AT_GROUP], dir), -c, f->recs[p].r + AT_PAYEE, NULL, 0, 0};
            }
            /* Parts that do not add up get a posting for the rest. A check of 100.00 with parts of
               60.00 and 30.00 has parts -9000 and total -10000, so 1000 cents go to the main
               record's group and the entry balances. */
            if (parts != total)
                posts[nposts++] = (Post){group_account(m[AT_GROUP], dir), parts - total, NULL, "not split", 0, 0};
            posts[nposts++] = (Post){bank(sub), total, NULL, NULL, 0, 0};
        } else {
            posts[nposts++] = (Post){group_account(m[AT_GROUP], dir), -total, NULL, NULL, 0, 0};
            posts[nposts++] = (Post){bank(sub), total, NULL, NULL, 0, 0};
        }
    }
    /* The last transaction has no record after it to print it, and its posts still point into the
       file's bytes, which the caller frees next. */
    FLUSH();
#undef FLUSH
}

/* What each sub-account's records move up to its start record's date. */
static void reach(const DataFile *f) {
    Group g;
    for (long i = 0; i < f->count;) {
        i = next_group(f, i, &g);
        /* Passes over the same groups as transactions_of; otherwise the difference worked out in
           starts_before would not match what was printed. */
        if (g.shape == 2 || faulty(f, &g)) continue;
        const unsigned char *m = f->recs[g.main].r;
        if (m[AT_KIND] == 'M') continue;
        const long long cents = movement(m) * cents_of(m);
        const int s = m[AT_SUB_ACCOUNT] - 1;
        const long date = date_of(m);
        /* Sub-account 0 and numbers without a start record are ignored. The balance date itself
           counts. */
        if (cents && s >= 0 && s < start_count && starts[s].date && date <= starts[s].date) reached[s] += cents;
    }
}

static void reset_account(int a) {
    account_now = a;
    /* The same number has another name in the next checking account, so the remembered chart
       numbers must be forgotten. The chart itself stays. */
    for (int i = 0; i < 256; ++i) banks[i] = expenses[i] = incomes[i] = -1;
    char name[32];
    snprintf(name, sizeof name, "7SUBNM%d.DAT", a);
    read_names(name, &subs);
    snprintf(name, sizeof name, "7GROUP%d.DAT", a);
    read_names(name, &groups);
}

static void journal(void) {
    if (mode == JOURNAL) {
        puts_("; Written by quorvale-data from the data files of the manager, for hledger and ledger.\n"
              "; One transaction per record; a split check is one transaction with a posting per part.\n"
              "; Left out: unpaid bills, budget levels (kind B) and deleted records (kind Z).\n"
              "; Status: * cleared (mark A \"Y\"), ! printed check not yet cleared (print mark \"y\" or \"n\").\n"
              "; The balance of a sub-account is what its records give. A start record (7INITCn.DAT) whose\n"
              "; balance is not 0 asserts it on its balance date, and what the records up to that date do not\n"
              "; reach goes to equity:opening balances; a balance of 0 is not known (every import leaves it).\n\n"
              "commodity USD\n    format 1000.00 USD\n\n");
    } else {
        puts_("; Written by quorvale-data from the data files of the manager, for beancount.\n"
              "; One transaction per record; a split check is one transaction with a posting per part.\n"
              "; A start record whose balance is not 0 is a balance check at the end of its balance date.\n\n"
              "option \"operating_currency\" \"USD\"\n\n");
    }
    for (int a = 1; a <= 16; ++a) {
        char file[32];
        snprintf(file, sizeof file, "7CHECK%d.DAT", a);
        reset_account(a);
        DataFile f;
        read_data(file, 0, &f);
        snprintf(start_name, sizeof start_name, "7INITC%d.DAT", a);
        size_t length = 0;
        start_count = read_starts(start_name, starts, &length);
        if (start_count < 0) start_count = 0;
        /* Without a check file the account prints nothing, not even a heading or notes on its
           start records. */
        if (!f.present) {
            free_data(&f);
            continue;
        }
        memset(reached, 0, sizeof reached);
        memset(start_done, 0, sizeof start_done);
        int any = 0;
        /* The extra pass over the records is made just when some balance will be asserted. */
        for (int i = 0; i < start_count; ++i) any |= asserts(i);
        if (any) reach(&f);
        char heading[128];
        snprintf(heading, sizeof heading, "%s: %s", file, account_names[a]);
        note(heading);
        transactions_of(file, &f);
        /* Later than any possible date, so the balances still waiting after the last transaction
           are printed. */
        starts_before(99999999);
        start_notes();
        free_data(&f);
    }
}

/* ---- csv ---- */

static void csv_field(const char *s, size_t n) {
    int quoted = 0;
    /* Quotes are needed around commas, quotes and line breaks, and also around a blank at either
       end, which some readers would drop. */
    for (size_t i = 0; i < n; ++i) quoted |= s[i] == ',' || s[i] == '"' || s[i] == '\r' || s[i] == '\n';
    quoted |= n && (s[0] == ' ' || s[n - 1] == ' ');
    /* A spreadsheet takes a field with such a first character for a formula; the apostrophe put
       before it makes it text. It goes inside the quotes: =A1,2 becomes "'=A1,2". Amounts do not
       pass through here, so -12.00 stays a number. */
    const int formula = n && strchr("=+-@\t\r", s[0]) != NULL;
    if (quoted) putch('"');
    if (formula) putch('\'');
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '"') putch('"');
        putch(s[i]);
    }
    if (quoted) putch('"');
}
static void csv_letter(unsigned char c) {
    /* A blank or control byte leaves the field empty. */
    if (c <= ' ' || c == 127) return;
    char text[8];
    csv_field(text, name_text(&c, 1, text));
}

/* Writes one row per record, parts before their main record as in the file. The names come from
   subs and groups, so reset_account must have been called for the same account. */
static void csv_rows(int a, int bills) {
    char file[32];
    snprintf(file, sizeof file, bills ? "7UNPDB%d.DAT" : "7CHECK%d.DAT", a);
    DataFile f;
    read_data(file, 0, &f);
    if (!f.present) {
        free_data(&f);
        return;
    }
    Group g;
    for (long i = 0; i < f.count;) {
        i = next_group(&f, i, &g);
        /* -1 means that there is no main record with the parts, which differs from 0, a main
           record without a check number. */
        long main_check = -1;
        if (g.shape == 1) {
            const float c = get_single(f.recs[g.main].r, AT_CHECK);
            main_check = c >= 1 ? lroundf(c) : 0;
        }
        for (long p = g.first; p <= g.last; ++p) {
            const Rec *x = &f.recs[p];
            const unsigned char *r = x->r;
            /* Here just the faulty record is left out, not its whole group, because a row need not
               balance with others. */
            if (x->fault[0]) {
                char where[64];
                snprintf(where, sizeof where, "%s REC %ld", file, x->rec);
                left_out(where, x->fault);
                continue;
            }
            const float c = get_single(r, AT_CHECK);
            /* Parts show the check number of their main record; a part without one falls back on
               its own. */
            const long check = r[AT_KIND] == 'S' && main_check >= 0 ? main_check : c >= 1 ? lroundf(c) : 0;
            csv_field(file, strlen(file));
            putch(',');
            put_number((unsigned long long)x->rec);
            putch(',');
            const long date = date_of(r);
            /* Past the fault test above, just kind Z can have an impossible date; its three
               numbers are shown as they are stored. */
            if (date) put_iso(date);
            else {
                char text[16];
                snprintf(text, sizeof text, "%02d/%02d/%02d", r[AT_MONTH], r[AT_DAY], r[AT_YEAR] % 100);
                puts_(text);
            }
            putch(',');
            csv_letter(r[AT_KIND]);
            putch(',');
            csv_letter(r[AT_MAIN_KIND]);
            putch(',');
            if (check >= 1) put_number((unsigned long long)check);
            putch(',');
            csv_field(account_names[a], strlen(account_names[a]));
            putch(',');
            const char *sub = name_of(&subs, r[AT_SUB_ACCOUNT]), *group = name_of(&groups, r[AT_GROUP]);
            csv_field(sub, strlen(sub));
            putch(',');
            csv_field(group, strlen(group));
            putch(',');
            char payee[128];
            csv_field(payee, name_text(r + AT_PAYEE, PAYEE_LENGTH, payee));
            putch(',');
            const long long cents = cents_of(r);
            /* Money going out is shown negative. Kinds that move nothing keep the stored amount. */
            put_money(movement(r) < 0 ? -cents : cents);
            /* The second comma leaves the quantity column empty; these files have none to show. */
            puts_(",,");
            csv_letter(r[AT_MARK_A]);
            putch(',');
            csv_letter(r[AT_MARK_B]);
            putch(',');
            csv_letter(r[AT_PRINT_MARK]);
            puts_("\r\n");
            entry_done();
        }
    }
    free_data(&f);
}

static void csv(void) {
    puts_("file,rec,date,kind,main_kind,check,account,sub_account,group,payee,amount,quantity,mark_a,mark_b,"
          "print_mark\r\n");
    for (int a = 1; a <= 16; ++a) {
        reset_account(a);
        csv_rows(a, 0);
        csv_rows(a, 1);
    }
}

/* ---- check ---- */

static long faults_found;

static void finding(const char *where, const char *what, int warning) {
    puts_(where);
    puts_(": ");
    if (warning) puts_("warning: ");
    puts_(what);
    putch('\n');
    faults_found += !warning;
}

static void check_size(const char *name, size_t length, int record_length) {
    if (length % (size_t)record_length) {
        char what[256];
        snprintf(what, sizeof what, "%zu bytes, not a whole number of %d-byte records (%zu bytes over)", length,
                 record_length, length % (size_t)record_length);
        finding(name, what, 0);
    }
}

/* The structure holds 255 names of 64 bytes, about 16 KiB, so it is put on the heap. */
static void check_names(const char *name) {
    NameFile *l = malloc(sizeof *l);
    read_names(name, l);
    if (l->present) {
        check_size(name, l->length, NAME_LENGTH);
        const long held = (long)(l->length / NAME_LENGTH);
        if (l->length >= NAME_LENGTH) {
            char what[128];
            if (!l->counted) {
                finding(name, "record 1 holds no name count", 0);
            } else if (l->claimed - 1 > held && l->claimed <= 258) {
                /* A claim of 8 needs records up to number 7. If the file holds 5, the message says
                   5 names counted and 3 held, the first two records being no names. */
                snprintf(what, sizeof what, "record 1 counts %ld names, the file holds %ld", l->claimed - 3,
                         held - 2 > 0 ? held - 2 : 0);
                finding(name, what, 0);
            }
        } else if (l->length > 0) {
            /* shorter than a record: no count field read */
        }
    }
    free(l);
}

/* Reports a record's own fault or a step back in date. previous and previous_rec are carried from
   call to call; faulty records and kind Z leave them alone. */
static void check_record(const char *file, const Rec *x, long *previous, long *previous_rec) {
    char where[64];
    snprintf(where, sizeof where, "%s REC %ld", file, x->rec);
    if (x->fault[0]) {
        finding(where, x->fault, 0);
        return;
    }
    if (x->r[AT_KIND] == 'Z') return;
    const long date = date_of(x->r);
    /* Compared with the record just before, not with the latest date so far: days 5, 3, 4 give one
       finding, for the 3. */
    if (date < *previous) {
        char what[128];
        snprintf(what, sizeof what, "dated %02d/%02d/%02d, before REC %ld (out of date order)", x->r[AT_MONTH],
                 x->r[AT_DAY], x->r[AT_YEAR] % 100, *previous_rec);
        finding(where, what, 0);
    }
    *previous = date;
    *previous_rec = x->rec;
}

/* Set for a sub-account as soon as some record moves money in it, whatever the date. */
static int any_record[256];

/* Checks each record, then each group. With with_starts it also adds up reached and any_record for
   check_starts, so the caller must have read the start records and cleared both. */
static void check_checking(const char *file, int with_starts) {
    DataFile f;
    read_data(file, 0, &f);
    if (!f.present) {
        free_data(&f);
        return;
    }
    check_size(file, f.length, RECORD_LENGTH);
    long previous = 0, previous_rec = 0;
    Group g;
    for (long i = 0; i < f.count;) {
        i = next_group(&f, i, &g);
        for (long p = g.first; p <= g.last; ++p) check_record(file, &f.recs[p], &previous, &previous_rec);
        char where[64], what[256];
        if (g.shape == 2) {
            orphans_text(&f, &g, what, sizeof what);
            snprintf(where, sizeof where, "%s REC %ld", file, f.recs[g.first].rec);
            finding(where, what, 0);
            continue;
        }
        const Rec *m = &f.recs[g.main];
        if (g.shape == 1) {
            int bad = 0;
            long long sum = 0;
            for (long p = g.first; p <= g.last; ++p) bad |= f.recs[p].fault[0] != 0;
            /* Signs play no part, since parts and main record share one direction; the stored
               amounts are compared in cents. A fault anywhere in the group makes the sum
               pointless, so it is skipped. */
            for (long p = g.first; p < g.main && !bad; ++p) sum += cents_of(f.recs[p].r);
            if (!bad && sum != cents_of(m->r)) {
                char parts[64];
                parts_text(&f, &g, parts, sizeof parts);
                const long long c = cents_of(m->r);
                snprintf(what, sizeof what, "%s %s %s%lld.%02lld, the main record holds %s%lld.%02lld", parts,
                         g.main - g.first == 1 ? "comes to" : "add up to", sum < 0 ? "-" : "", llabs(sum) / 100,
                         llabs(sum) % 100, c < 0 ? "-" : "", llabs(c) / 100, llabs(c) % 100);
                snprintf(where, sizeof where, "%s REC %ld", file, m->rec);
                finding(where, what, 0);
            }
            if (bad) continue;
        } else if (m->r[AT_MAIN_KIND] == 'S' && !m->fault[0]) {
            snprintf(where, sizeof where, "%s REC %ld", file, m->rec);
            finding(where, "main record of a split without its parts before it", 0);
        }
        if (!with_starts || faulty(&f, &g)) continue;
        const int s = m->r[AT_SUB_ACCOUNT] - 1;
        if (movement(m->r) == 0 || m->r[AT_KIND] == 'M' || s < 0 || s >= start_count) continue;
        any_record[s] = 1;
        const long date = date_of(m->r);
        /* Unlike in reach, a start record without a date takes in all records. */
        if (!starts[s].date || date <= starts[s].date) reached[s] += movement(m->r) * cents_of(m->r);
    }
    free_data(&f);
}

/* compare is 0 where no sums were made, and then just the size and the faults are reported. A
   count of -1 means an absent file and gives no finding. */
static void check_starts(const char *name, size_t length, int count, int compare) {
    if (count < 0) return;
    check_size(name, length, RECORD_LENGTH);
    for (int i = 0; i < count; ++i) {
        const Start *s = &starts[i];
        char where[64], what[256];
        snprintf(where, sizeof where, "%s record %d", name, i + 1);
        if (!s->present) continue;
        if (s->fault[0]) {
            finding(where, s->fault, 0);
            continue;
        }
        if (!compare) continue;
        const long long r = reached[i];
        char when[32] = "";
        if (s->date) snprintf(when, sizeof when, " on %04ld-%02ld-%02ld", s->date / 10000, s->date / 100 % 100, s->date % 100);
        /* A balance of 0 is worth a warning just when the records come to something else. */
        if (s->cents == 0 && any_record[i] && r != 0) {
            snprintf(what, sizeof what, "balance 0.00, not known (as an import leaves it); the records give %s%lld.%02lld%s",
                     r < 0 ? "-" : "", llabs(r) / 100, llabs(r) % 100, when);
            finding(where, what, 1);
        } else if (s->cents != 0 && s->date && r != s->cents) {
            /* A balance without a date is not compared, as it is unknown which records belong to
               it. The difference is a warning, not a fault. */
            snprintf(what, sizeof what,
                     "balance %s%lld.%02lld%s, the records give %s%lld.%02lld (records moved away, or a balance of its own)",
                     s->cents < 0 ? "-" : "", llabs(s->cents) / 100, llabs(s->cents) % 100, when, r < 0 ? "-" : "",
                     llabs(r) / 100, llabs(r) % 100);
            finding(where, what, 1);
        }
    }
}

static void check(void) {
    for (int a = 1; a <= 16; ++a) {
        char name[32];
        snprintf(name, sizeof name, "7SUBNM%d.DAT", a);
        check_names(name);
        snprintf(name, sizeof name, "7GROUP%d.DAT", a);
        check_names(name);
        snprintf(start_name, sizeof start_name, "7INITC%d.DAT", a);
        size_t length = 0;
        start_count = read_starts(start_name, starts, &length);
        /* Kept before the correction below: check_starts needs the -1 to know an absent file,
           while check_checking needs a limit of at least 0. */
        const int count = start_count;
        if (start_count < 0) start_count = 0;
        memset(reached, 0, sizeof reached);
        memset(any_record, 0, sizeof any_record);
        snprintf(name, sizeof name, "7CHECK%d.DAT", a);
        check_checking(name, 1);
        snprintf(name, sizeof name, "7UNPDB%d.DAT", a);
        /* The second file is checked by the same rules, but its records must not enter the sums
           compared with the start records. */
        check_checking(name, 0);
        check_starts(start_name, length, count, 1);
    }
    check_names("7INVCAT.DAT");
    DataFile f;
    read_data("7INVEST.DAT", 1, &f);
    if (f.present) {
        check_size("7INVEST.DAT", f.length, RECORD_LENGTH);
        long previous = 0, previous_rec = 0;
        /* The investment file has no groups, so its records are checked one after the other. */
        for (long i = 0; i < f.count; ++i) check_record("7INVEST.DAT", &f.recs[i], &previous, &previous_rec);
    }
    free_data(&f);
    size_t length = 0;
    /* Reuses the arrays of the checking accounts, which are finished with by now. */
    start_count = read_starts("7INITI.DAT", starts, &length);
    check_starts("7INITI.DAT", length, start_count, 0);
}

/* ---- list ---- */

static void list_names(const char *what, const char *file, const NameFile *l) {
    if (!l->present) return;
    puts_("  ");
    puts_(what);
    puts_(" (");
    puts_(file);
    puts_("):");
    if (!l->count) puts_(" none");
    putch('\n');
    for (int i = 0; i < l->count; ++i) {
        puts_("    ");
        put_number((unsigned long long)i + 1);
        putch(' ');
        puts_(l->names[i]);
        putch('\n');
    }
}

static void list_file(const char *name, int investment) {
    DataFile f;
    read_data(name, investment, &f);
    if (f.present) {
        long first = 0, last = 0;
        /* Looks for the smallest and largest date instead of taking the end records, because the
           file need not be in date order. Kind Z is left out of the range but is counted in the
           number of records. */
        for (long i = 0; i < f.count; ++i) {
            if (f.recs[i].r[AT_KIND] == 'Z') continue;
            const long d = date_of(f.recs[i].r);
            if (!d) continue;
            if (!first || d < first) first = d;
            if (d > last) last = d;
        }
        puts_("  ");
        puts_(name);
        puts_(": ");
        put_number((unsigned long long)f.count);
        puts_(f.count == 1 ? " record" : " records");
        if (first) {
            puts_(", ");
            put_iso(first);
            puts_(" to ");
            put_iso(last);
        }
        putch('\n');
    }
    free_data(&f);
}

static void list_starts(const char *name, const NameFile *labels) {
    size_t length = 0;
    const int count = read_starts(name, starts, &length);
    /* An absent file gives -1, and the loop does not run. */
    for (int i = 0; i < count; ++i) {
        if (!starts[i].present) continue;
        char label[64];
        /* Without labels, as for the investments, the file name stands in for the sub-account's
           name. */
        if (labels && name_of(labels, i + 1)[0]) snprintf(label, sizeof label, "%s", name_of(labels, i + 1));
        else if (labels) snprintf(label, sizeof label, "sub-account %d", i + 1);
        else snprintf(label, sizeof label, "%s", name);
        puts_("    start record ");
        put_number((unsigned long long)i + 1);
        puts_(" (");
        puts_(label);
        puts_("): balance ");
        /* Shows the balance as read_starts left it, whether or not the record has a fault. */
        put_money(starts[i].cents);
        if (starts[i].cents == 0) puts_(" (not known)");
        if (starts[i].date) {
            puts_(" on ");
            put_iso(starts[i].date);
        } else {
            puts_(", no balance date");
        }
        putch('\n');
    }
}

static void list(void) {
    for (int a = 1; a <= 16; ++a) {
        /* Loads subs and groups, which are listed below and also label the start records. */
        reset_account(a);
        char name[32];
        puts_("Account ");
        put_number((unsigned long long)a);
        puts_(": ");
        puts_(account_names[a]);
        putch('\n');
        snprintf(name, sizeof name, "7SUBNM%d.DAT", a);
        list_names("sub-accounts", name, &subs);
        snprintf(name, sizeof name, "7GROUP%d.DAT", a);
        list_names("purchase groups", name, &groups);
        snprintf(name, sizeof name, "7CHECK%d.DAT", a);
        list_file(name, 0);
        snprintf(name, sizeof name, "7INITC%d.DAT", a);
        list_starts(name, &subs);
        snprintf(name, sizeof name, "7UNPDB%d.DAT", a);
        list_file(name, 0);
    }
    puts_("Investments\n");
    NameFile *l = malloc(sizeof *l);
    read_names("7INVCAT.DAT", l);
    list_names("investment accounts", "7INVCAT.DAT", l);
    free(l);
    list_file("7INVEST.DAT", 1);
    list_starts("7INITI.DAT", NULL);
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: report_floor journal|beancount|csv|check|list DIRECTORY\n");
        return 2;
    }
    const char *m = argv[1];
    /* A word other than the first four selects the list. */
    mode = strcmp(m, "journal") == 0 ? JOURNAL : strcmp(m, "beancount") == 0 ? BEANCOUNT
         : strcmp(m, "csv") == 0     ? CSV
         : strcmp(m, "check") == 0   ? CHECK
                                     : LIST;
    dir = argv[2];
    /* Done before any mode runs, since the journal, the table and the list print these names. */
    read_account_names();
    if (mode == JOURNAL || mode == BEANCOUNT) journal();
    else if (mode == CSV) csv();
    else if (mode == CHECK) check();
    else list();
    /* Writes what is left in the buffer; a short output may not have been written at all until
       here. */
    flush_out();
    return 0;
}
