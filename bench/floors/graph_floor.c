/* Floor of a checking graph by months: the data file read in one piece into
 * an index of what the graph uses (date key, amount, kind, group, mark A,
 * main kind, sub-account), then every record of the time frame added into
 * the value table of the plots (budget levels carried in from before the
 * frame), and the table printed. Every sub-account is taken.
 *
 *   graph_floor DATA-FILE MMDDYY MMDDYY PLOT...
 *
 * A plot is GROUP:KINDS, GROUP "E" for the entire account or a purchase
 * group number, KINDS the letters of its rows answered Y (of MYCDIPRWB).
 * The last line printed is the CPU time of the bucketing alone (table
 * cleared, records added), "bucketing: N ns".
 */
#define _POSIX_C_SOURCE 200809L
#include <time.h>

#include "floor_common.h"

#define BUCKETS 38
#define SERIES 12
#define MAX_PLOTS 4

struct plot {
    int entire, group;
    char kinds[16];
    unsigned char takes[256];  /* the kinds of records the plot adds up */
};

static int has(const char *letters, char kind) { return kind != 0 && strchr(letters, kind) != NULL; }

static float values[SERIES][BUCKETS];

static void through_end(float *series, long bucket, float value) {
    for (long b = bucket < BUCKETS - 1 ? bucket : BUCKETS - 1; b >= 0; --b) series[b] = value;
}

static float table_value(double value) {
    if (isnan(value)) return 0.0f;
    if (value > 1.0e30) value = 1.0e30;
    if (value < -1.0e30) value = -1.0e30;
    return (float)value;
}

static long month_time(long month, long year) { return 12 * year + month; }

int main(int argc, char **argv) {
    if (argc < 5 || argc - 4 > MAX_PLOTS || strlen(argv[2]) != 6 || strlen(argv[3]) != 6) {
        fprintf(stderr, "usage: graph_floor DATA-FILE MMDDYY MMDDYY GROUP:KINDS...\n");
        return 2;
    }
    int dates[2][3];
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < 3; ++i)
            dates[d][i] = (argv[2 + d][2 * i] - '0') * 10 + (argv[2 + d][2 * i + 1] - '0');
    const long frame_start = month_time(dates[0][0], dates[0][2]);
    const long frame_end = month_time(dates[1][0], dates[1][2]);
    struct plot plots[MAX_PLOTS];
    const int plot_count = argc - 4;
    for (int k = 0; k < plot_count; ++k) {
        const char *colon = strchr(argv[4 + k], ':');
        if (!colon || strlen(colon + 1) >= sizeof plots[k].kinds) die("bad plot", argv[4 + k]);
        plots[k].entire = argv[4 + k][0] == 'E';
        plots[k].group = plots[k].entire ? 0 : atoi(argv[4 + k]);
        strcpy(plots[k].kinds, colon + 1);
        const char *accepted = has(plots[k].kinds, 'B') ? "CDIW" : plots[k].kinds;
        memset(plots[k].takes, 0, sizeof plots[k].takes);
        for (const char *c = accepted; *c; ++c) plots[k].takes[(unsigned char)*c] = 1;
    }

    size_t size = 0;
    unsigned char *data = read_whole_file(argv[1], &size);
    const long next = (long)(size / RECORD_LENGTH) + 1 < FIRST_DATA_RECORD ? FIRST_DATA_RECORD
                                                                          : (long)(size / RECORD_LENGTH) + 1;
    float *date_key = calloc((size_t)next + 1, sizeof *date_key);
    float *amount = calloc((size_t)next + 1, sizeof *amount);
    unsigned char (*key)[5] = calloc((size_t)next + 1, sizeof *key);
    if (!date_key || !amount || !key) die("out of memory for", argv[1]);
    float previous = 0;
    int out_of_order = 0;
    for (long n = FIRST_DATA_RECORD; n < next; ++n) {
        const unsigned char *r = data + (n - 1) * RECORD_LENGTH;
        const int gone = r[AT_KIND] == 'Z' || r[AT_KIND] == 'M';
        const float k = gone ? 0.0f : (float)(r[AT_DAY] + 100 * r[AT_MONTH] + 10000 * r[AT_YEAR]);
        double a = get_double(r, AT_AMOUNT);
        if (a > 1.0e15) a = 1.0e15;
        if (a < -1.0e15) a = -1.0e15;
        date_key[n] = k;
        amount[n] = gone ? 0.0f : (float)a;
        key[n][0] = r[AT_KIND];
        key[n][1] = r[AT_GROUP];
        key[n][2] = r[AT_MARK_A];
        key[n][3] = r[AT_MAIN_KIND];
        key[n][4] = r[AT_SUB_ACCOUNT];
        if (k != 0 && k < previous) out_of_order = 1;
        previous = k;
    }
    free(data);

    struct timespec t0, t1;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
    memset(values, 0, sizeof values);
    long in_frame = 0;
    for (long n = FIRST_DATA_RECORD; n < next; ++n) {
        if (date_key[n] == 0) continue;
        const long k = lroundf(date_key[n]);
        const long time = month_time(k / 100 % 100, k / 10000);
        if (time > frame_end) continue;
        if (time < frame_start) {
            /* A budget level before the frame is the level at its start. */
            if (key[n][0] != 'B') continue;
            for (int p = 0; p < plot_count; ++p) {
                if (plots[p].entire || plots[p].group != key[n][1]) continue;
                if (has(plots[p].kinds, 'M') && key[n][2] == 'M')
                    through_end(values[p], BUCKETS - 1, -amount[n]);
                else if (has(plots[p].kinds, 'Y') && key[n][2] == 'Y')
                    through_end(values[p + 4], BUCKETS - 1, -amount[n]);
            }
            continue;
        }
        const long bucket = frame_end - time;
        if (bucket >= BUCKETS) continue;
        ++in_frame;
        char kind = (char)key[n][0];
        const char main_kind = (char)key[n][3];
        if (main_kind == 'S' || main_kind == 'B' || kind == 'Z') continue;
        if (kind == 'S')
            kind = main_kind;
        else if (kind == 'B')
            kind = (char)key[n][2];
        const int budget = kind == 'M' || kind == 'Y';
        for (int p = 0; p < plot_count; ++p) {
            if (!plots[p].takes[(unsigned char)kind]) continue;
            if (!plots[p].entire) {
                if (key[n][1] != plots[p].group) continue;
                if (budget) {
                    through_end(values[kind == 'M' ? p : p + 4], bucket, -amount[n]);
                    continue;
                }
            } else if (budget) {
                continue;
            }
            const int expense = kind == 'C' || kind == 'W' || kind == 'P';
            float *cell = &values[p + 8][bucket];
            *cell = table_value((double)*cell + (expense ? -amount[n] : amount[n]));
        }
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);

    if (out_of_order) printf("records out of order\n");
    printf("records in time frame: %ld\n", in_frame);
    const long buckets = frame_end - frame_start + 1 < BUCKETS ? frame_end - frame_start + 1 : BUCKETS;
    for (int p = 0; p < plot_count; ++p) {
        const int series[] = {p, p + 4, p + 8};
        for (int s = 0; s < 3; ++s) {
            printf("plot %d %s:", p + 1, s == 0 ? "monthly budget" : s == 1 ? "yearly budget" : "values");
            for (long b = buckets - 1; b >= 0; --b) printf(" %.2f", values[series[s]][b]);
            printf("\n");
        }
    }
    printf("bucketing: %lld ns\n",
           (long long)(t1.tv_sec - t0.tv_sec) * 1000000000LL + (t1.tv_nsec - t0.tv_nsec));
    free(date_key);
    free(amount);
    free(key);
    return 0;
}
