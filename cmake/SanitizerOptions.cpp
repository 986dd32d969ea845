// Built into every program of the sanitizer build (never into a plain one). Options given in
// ASAN_OPTIONS at run time still win over these.
//
// intercept_tls_get_addr=0: GCC 12's runtime tracks each thread's dynamic TLS blocks itself and
// guesses their extent from a layout glibc gave up long ago: a block that starts 16 bytes into a
// page is taken to carry a {start, size} header in front of it. glibc now allocates those blocks
// with malloc, so one can land there by chance (the software rasteriser's libraries, loaded with
// the first GL context, keep their thread-locals in such blocks); the runtime then takes the
// allocator's own chunk header for that range, and the leak check at exit dies scanning it
// ("Tracer caught signal 11"). Whether it happens hangs on nothing but the heap's layout: the
// length of a path or of the environment turns it on or off. Without the interception the leak
// check loses nothing: those blocks are ordinary heap chunks, reachable from the thread's DTV and
// scanned through it like any other live allocation.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
