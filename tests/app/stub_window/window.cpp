// A stand-in for the window library that needs a library the tests do not copy beside it.
int SkyraceStubNeeded();

extern "C" int skyrace_run_window() {
    return SkyraceStubNeeded();
}
