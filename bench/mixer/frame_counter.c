/* Preloaded into a program under measurement: counts presented frames
 * (glXSwapBuffers and glXCopySubBufferMESA, one call per frame) into a shared
 * file, and while the file's second word is non-zero (or with
 * LUNARDE_BENCH_NO_SLEEP=1) lets the main thread's sleeps return at once,
 * which turns a frame limiter off without touching the program.
 *   LUNARDE_BENCH_COUNTER=FILE   the shared page, created if missing */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

/* Word 0 of the shared page is the frame count and word 1 is the sleep switch. It stays null when
   no path is given or the mapping fails, and then count() does nothing and only noSleep can skip
   sleeps. */
static volatile uint64_t* counter;
/* Set once at load; only the exact string "1" turns it on, so values like "yes" or "0" leave
   sleeps alone. */
static int noSleep;

/* Runs when the library is loaded, before the program's main. The descriptor is closed right after
   mmap because the shared mapping stays valid on its own. */
__attribute__((constructor)) static void start(void) {
    const char* path = getenv("LUNARDE_BENCH_COUNTER");
    const char* sleepless = getenv("LUNARDE_BENCH_NO_SLEEP");
    noSleep = sleepless && strcmp(sleepless, "1") == 0;
    if (!path || !*path) return;
    int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0) return;
    /* The file is opened without O_TRUNC, so a page the runner already created keeps both words.
       ftruncate only makes sure 4096 bytes back the mapping. */
    if (ftruncate(fd, 4096) == 0) {
        void* p = mmap(NULL, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) counter = (volatile uint64_t*)p;
    }
    close(fd);
}

static void count(void) {
    /* A relaxed atomic add is enough because only the running total matters to the other process
       reading this word. */
    if (counter) __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}

/* On Linux the main thread's thread id equals the process id. Sleeps on any other thread always go
   through to the real call. */
static int mainThread(void) { return syscall(SYS_gettid) == getpid(); }

static int sleepless(void) {
    if (noSleep) return 1;
    /* Word 1 is read on every sleep call, so the runner can switch the limiter on and off while
       the program keeps running. */
    return counter && __atomic_load_n(counter + 1, __ATOMIC_RELAXED) != 0;
}

/* The next definition is looked up on the first call. The frame is counted only after the real
   swap has returned. */
void glXSwapBuffers(Display* d, GLXDrawable w) {
    static void (*real)(Display*, GLXDrawable);
    if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(d, w);
    count();
}

typedef void (*CopySub)(Display*, GLXDrawable, int, int, int, int);
static CopySub realCopySub;

static void countedCopySub(Display* d, GLXDrawable w, int x, int y, int width, int height) {
    realCopySub(d, w, x, y, width, height);
    count();
}

typedef void (*AnyProc)(void);

/* Only glXCopySubBufferMESA is replaced, and only when the real lookup found it. Both lookup
   functions share the one realCopySub pointer. */
static AnyProc wrap(const GLubyte* name, AnyProc found) {
    if (found && strcmp((const char*)name, "glXCopySubBufferMESA") == 0) {
        realCopySub = (CopySub)found;
        return (AnyProc)countedCopySub;
    }
    return found;
}

AnyProc glXGetProcAddressARB(const GLubyte* name) {
    static AnyProc (*real)(const GLubyte*);
    if (!real) real = (AnyProc(*)(const GLubyte*))dlsym(RTLD_NEXT, "glXGetProcAddressARB");
    return wrap(name, real(name));
}

AnyProc glXGetProcAddress(const GLubyte* name) {
    static AnyProc (*real)(const GLubyte*);
    if (!real) real = (AnyProc(*)(const GLubyte*))dlsym(RTLD_NEXT, "glXGetProcAddress");
    return wrap(name, real(name));
}

int nanosleep(const struct timespec* req, struct timespec* rem) {
    static int (*real)(const struct timespec*, struct timespec*);
    /* Returns 0 and leaves rem untouched, as a completed sleep would. The check runs before the
       lookup, so a skipped sleep costs no dlsym. */
    if (sleepless() && mainThread()) return 0;
    if (!real) real = (int (*)(const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "nanosleep");
    return real(req, rem);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* req, struct timespec* rem) {
    static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
    /* clock and flags are not examined, so deadline sleeps with TIMER_ABSTIME return at once just
       like relative ones. */
    if (sleepless() && mainThread()) return 0;
    if (!real) real = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "clock_nanosleep");
    return real(clock, flags, req, rem);
}
