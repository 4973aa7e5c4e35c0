/* Floor of the transfer: every record (3..) of a data file, read in one
 * piece, appended to a destination data file after its last whole record
 * (never before record 3). A stored number that is not finite is written as
 * 0, as the program writes it after reading it.
 *
 *   transfer_floor SOURCE-FILE DESTINATION-FILE
 */
#include "floor_common.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: transfer_floor SOURCE-FILE DESTINATION-FILE\n");
        return 2;
    }
    size_t size = 0;
    unsigned char *data = read_whole_file(argv[1], &size);
    const size_t records = size / RECORD_LENGTH;

    long length = -1;
    FILE *out = fopen(argv[2], "r+b");
    if (out) {
        fseek(out, 0, SEEK_END);
        length = ftell(out);
    } else {
        out = fopen(argv[2], "wb");
        if (!out) die("cannot create", argv[2]);
    }
    long next = length < 0 ? 0 : length / RECORD_LENGTH + 1;
    if (next < FIRST_DATA_RECORD) next = FIRST_DATA_RECORD;
    const long end = length < 0 ? 0 : length;
    if (end < (next - 1) * RECORD_LENGTH) {
        static const unsigned char zeros[2 * RECORD_LENGTH];
        fseek(out, end, SEEK_SET);
        const size_t gap = (size_t)((next - 1) * RECORD_LENGTH - end);
        if (fwrite(zeros, 1, gap, out) != gap) die("cannot write", argv[2]);
    }
    if (fseek(out, (next - 1) * RECORD_LENGTH, SEEK_SET) != 0) die("cannot seek", argv[2]);

    if (records >= FIRST_DATA_RECORD) {
        unsigned char *first = data + (FIRST_DATA_RECORD - 1) * RECORD_LENGTH;
        const size_t count = records - (FIRST_DATA_RECORD - 1);
        for (size_t n = 0; n < count; ++n) {
            unsigned char *r = first + n * RECORD_LENGTH;
            put_single(r, AT_CHECK, get_single(r, AT_CHECK));
            put_double(r, AT_AMOUNT, get_double(r, AT_AMOUNT));
            put_double(r, AT_QUANTITY, get_double(r, AT_QUANTITY));
        }
        if (fwrite(first, RECORD_LENGTH, count, out) != count) die("cannot write", argv[2]);
    }
    if (fclose(out) != 0) die("cannot write", argv[2]);
    free(data);
    return 0;
}
