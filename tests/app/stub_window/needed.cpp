// A library the stub window library needs; the tests leave it behind so that loading fails on
// a missing dependency, as when SDL is not installed.
int SkyraceStubNeeded() {
    return 0;
}
