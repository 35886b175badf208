// Leak-check suppressions for the GL driver, for sanitizer builds. LeakSanitizer asks the
// executable for them when the process starts, so this file is compiled into every program that
// may draw (the skyrace program, which opens the window library later, and the drawing tests),
// not into the SDL binding's library.
#if defined(SKYRACE_SANITIZE_ADDRESS)
#include <sanitizer/lsan_interface.h>

// Mesa's software rasterizer keeps some memory of every context it ever made until the process
// ends; that is the driver's business, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libLLVM\n";
}
#endif
