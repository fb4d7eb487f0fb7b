// Programs that allocate through jemalloc (every build but the sanitizer ones) start with these
// options; MALLOC_CONF in the environment still adds to them or overrides them. The heap and the
// allocator's own records are asked for huge pages: a frame of a thousand fighters walks megabytes
// of small objects (transforms, components, bodies), and with them the sandbox's 1000-enemy frame
// measured about 5 % shorter. Where the system gives no huge pages the options change nothing.
#if defined(KNOCKOUT_JEMALLOC)

extern "C" {

__attribute__((used, visibility("default"))) const char* malloc_conf = "thp:always,metadata_thp:always";

}

#endif
