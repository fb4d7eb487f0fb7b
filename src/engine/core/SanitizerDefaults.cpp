// Sanitizer builds (-DKNOCKOUT_SANITIZE=ON): the options every program of the build starts with, so
// the game, the tests and the tools stop at the first finding and read the repository's leak
// suppressions however they are started. ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS in the
// environment still add to these or override them.
#if defined(KNOCKOUT_LEAK_SUPPRESSIONS)

extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "detect_leaks=1:halt_on_error=1";
}

__attribute__((used, visibility("default"))) const char* __lsan_default_options() {
    return "suppressions=" KNOCKOUT_LEAK_SUPPRESSIONS ":print_suppressions=0";
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

}

#endif
