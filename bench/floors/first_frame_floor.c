/* Floor of the program's start: a bare ncurses program that draws the
 * program's first menu frame the way the terminal backend draws a frame
 * (the same set-up, the same calls for each cell in the same order, a
 * colour pair made for each attribute when it is first used), then waits
 * for keys until it is ended. The frame comes from a file of 80 x 25 cells, row by row, each the
 * Unicode code point of its glyph (4 bytes, little-endian) and the
 * text-mode attribute (1 byte), then the cursor: its row and column (from
 * 1) and its shape (0 hidden, 1 block, 2 underline), a byte each. A shown
 * cursor takes its shape as a cursor style where the terminal has them
 * (terminfo "Ss"), as the backend shows it.
 *
 *   first_frame_floor CELLS-FILE
 */
#define _XOPEN_SOURCE 700
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <locale.h>
#include <term.h>
#include <stdio.h>
#include <stdlib.h>

#define ROWS 25
#define COLUMNS 80
#define CELL_BYTES 5
#define FRAME_BYTES (ROWS * COLUMNS * CELL_BYTES + 3)

/* DOS colour numbers to ANSI ones. */
static const int dos_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: first_frame_floor CELLS-FILE\n");
        return 2;
    }
    static unsigned char cells[FRAME_BYTES];
    FILE *f = fopen(argv[1], "rb");
    if (!f || fread(cells, 1, sizeof cells, f) != sizeof cells) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    fclose(f);

    setlocale(LC_ALL, "");
    SCREEN *screen = newterm(NULL, stdout, stdin);
    if (!screen) return 1;
    set_term(screen);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(25);
    if (has_colors()) start_color();

    int pairs[256];
    for (int a = 0; a < 256; ++a) pairs[a] = -1;
    werase(stdscr);
    clearok(stdscr, TRUE);
    for (int i = 0; i < ROWS * COLUMNS; ++i) {
        const unsigned char *c = cells + i * CELL_BYTES;
        const wchar_t text[2] = {(wchar_t)(c[0] | c[1] << 8 | c[2] << 16 | (unsigned)c[3] << 24), L'\0'};
        const unsigned char attribute = c[4];
        if (pairs[attribute] < 0) {
            pairs[attribute] = alloc_pair(dos_to_ansi[attribute & 7] + (attribute & 8), dos_to_ansi[(attribute >> 4) & 7]);
            if (pairs[attribute] < 0) pairs[attribute] = 0;
        }
        int pair = pairs[attribute];
        cchar_t cc;
        setcchar(&cc, text, (attribute & 0x80) ? A_BLINK : A_NORMAL, 0, &pair);
        mvwadd_wch(stdscr, i / COLUMNS, i % COLUMNS, &cc);
    }
    const unsigned char *cursor = cells + ROWS * COLUMNS * CELL_BYTES;
    if (cursor[2] == 0) {
        curs_set(0);
        leaveok(stdscr, TRUE);
        wrefresh(stdscr);
    } else {
        leaveok(stdscr, FALSE);
        wmove(stdscr, cursor[0] - 1, cursor[1] - 1);
        wrefresh(stdscr);
        const char *style = tigetstr("Ss");
        const int styled = style != NULL && style != (char *)-1;
        curs_set(styled || cursor[2] == 2 ? 1 : 2);
        if (styled) {
            fflush(stdout);
            const char *bytes = tiparm(style, cursor[2] == 1 ? 1 : 3);
            fputs(bytes, stdout);
            fflush(stdout);
        }
    }

    wtimeout(stdscr, 1000);
    for (;;) {
        wint_t ch;
        wget_wch(stdscr, &ch);
    }
}
