// Linked into every test program: defaults for the sanitizer runtimes of a sanitizer build (the
// environment's ASAN_OPTIONS still adds to and overrides them).
//
// intercept_tls_get_addr=0: the toolchain's runtime watches __tls_get_addr to learn each thread's
// dynamic thread-local blocks, and takes a block whose start lies 16 bytes into a page for one with
// the header C libraries before 2.25 put in front of it, reading the two words before it as the
// block's start and length. Today's C library has no such header, so a block that lands there by
// chance (one run in ten of a test that draws through the GL driver, whose thread-locals are dynamic)
// leaves the leak check's tracer a garbage range to scan, and it dies at exit with "Tracer caught
// signal 11" after the test has passed. The blocks themselves are heap blocks the thread's vector of
// them points at, so the leak check still finds what they hold.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
