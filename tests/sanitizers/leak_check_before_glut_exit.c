// Linked into every program of a LeakSanitizer build. freeglut closes the
// display in its exit handler, and closing it unloads the GL driver: the
// driver's allocations for the display's life then look leaked and cannot
// even be told apart by library name. So the leak check runs first, from an
// exit handler registered just after freeglut's own.
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>
#include <stdlib.h>

void glutInit(int* argc, char** argv) {
    static void (*real)(int*, char**);
    static int hooked;
    if (!real) real = (void (*)(int*, char**))dlsym(RTLD_NEXT, "glutInit");
    real(argc, argv);
    if (!hooked) {
        hooked = 1;
        atexit(__lsan_do_leak_check);
    }
}
