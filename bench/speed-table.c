/* Helpers of bench/speed-table.sh, one program with three roles:
 *
 *   speed-table map HOLD_MS PROGRAM ARGS...
 *       starts PROGRAM on the X display in $DISPLAY and waits until it maps a top-level
 *       window; waits HOLD_MS more, then prints "map_us=N hwm_kb=N rss_kb=N" (time from the
 *       start to the map, the program's peak and present resident memory), the window's size
 *       "width=N height=N" and the present resident memory by kind of mapping (KIND_kb=N,
 *       see resident_by_kind), and kills it.
 *   speed-table copy IN OUT
 *       reads IN whole and writes it to OUT: the floor of a file conversion.
 *   speed-table empty
 *       does nothing: the floor of a process start.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static long status_kb(pid_t pid, const char *field) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *f = fopen(path, "r");
    long value = -1;
    if (!f)
        return -1;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, field, strlen(field)) == 0)
            value = strtol(line + strlen(field), NULL, 10);
    fclose(f);
    return value;
}

/* The resident memory of PID by kind of mapping: the program's own file, Qt's libraries,
 * the other libraries and plug-ins, the heap, other anonymous memory (thread stacks, malloc
 * arenas, large blocks), shared memory (the window's buffer, shared with the X server), font
 * files and caches, and the rest. */
static void resident_by_kind(pid_t pid, const char *program) {
    static const char *const kinds[] = {"own", "qt", "lib", "heap", "anon", "shm", "font", "other"};
    long kb[8] = {0};
    char path[64], line[4096], name[4096] = "";
    snprintf(path, sizeof path, "/proc/%d/smaps", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return;
    while (fgets(line, sizeof line, f)) {
        unsigned long lo, hi;
        int start = 0;
        if (sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &lo, &hi, &start) == 2 && start > 0) {
            snprintf(name, sizeof name, "%s", line + start);
            name[strcspn(name, "\n")] = 0;
            continue;
        }
        long rss;
        if (sscanf(line, "Rss: %ld kB", &rss) != 1)
            continue;
        int kind = 7;
        if (strcmp(name, program) == 0)
            kind = 0;
        else if (strstr(name, "/libQt6"))
            kind = 1;
        else if (strstr(name, ".so"))
            kind = 2;
        else if (strcmp(name, "[heap]") == 0)
            kind = 3;
        else if (name[0] == 0 || strcmp(name, "[stack]") == 0)
            kind = 4;
        else if (strncmp(name, "/memfd:", 7) == 0 || strncmp(name, "/SYSV", 5) == 0)
            kind = 5;
        else if (strstr(name, "/fonts/") || strstr(name, "fontconfig"))
            kind = 6;
        kb[kind] += rss;
    }
    fclose(f);
    for (int i = 0; i < 8; ++i)
        printf(" %s_kb=%ld", kinds[i], kb[i]);
}

static int map(int hold_ms, char **argv) {
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "speed-table: no X display\n");
        return 1;
    }
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    long long start = now_us();
    pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(d));
        execv(argv[0], argv);
        _exit(127);
    }
    long long mapped = -1;
    XWindowAttributes size = {0};
    while (mapped < 0) {
        XEvent e;
        /* A program that dies before it maps anything: give up instead of waiting forever. */
        while (!XPending(d)) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                fprintf(stderr, "speed-table: %s ended before mapping a window\n", argv[0]);
                return 1;
            }
            usleep(200);
        }
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(d) &&
            !e.xmap.override_redirect) {
            mapped = now_us();
            XGetWindowAttributes(d, e.xmap.window, &size);
        }
    }
    if (hold_ms > 0)
        usleep((useconds_t)hold_ms * 1000);
    long hwm = status_kb(pid, "VmHWM:"), rss = status_kb(pid, "VmRSS:");
    char program[4096];
    if (!realpath(argv[0], program))
        snprintf(program, sizeof program, "%s", argv[0]);
    printf("map_us=%lld hwm_kb=%ld rss_kb=%ld width=%d height=%d", mapped - start, hwm, rss,
           size.width, size.height);
    resident_by_kind(pid, program);
    printf("\n");
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    XCloseDisplay(d);
    return 0;
}

static int copy(const char *in, const char *out) {
    FILE *f = fopen(in, "rb");
    if (!f)
        return 1;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    char *data = malloc((size_t)size + 1);
    size_t got = fread(data, 1, (size_t)size, f);
    fclose(f);
    FILE *g = fopen(out, "wb");
    if (!g)
        return 1;
    size_t put = fwrite(data, 1, got, g);
    free(data);
    return fclose(g) != 0 || put != got;
}

int main(int argc, char **argv) {
    if (argc >= 4 && strcmp(argv[1], "map") == 0)
        return map(atoi(argv[2]), argv + 3);
    if (argc == 4 && strcmp(argv[1], "copy") == 0)
        return copy(argv[2], argv[3]);
    if (argc == 2 && strcmp(argv[1], "empty") == 0)
        return 0;
    fprintf(stderr, "usage: speed-table map HOLD_MS PROGRAM ARGS... | copy IN OUT | empty\n");
    return 2;
}
