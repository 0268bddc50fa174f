// Sanitizer defaults built into the fuzz targets, so that they behave the same however started.

/// UndefinedBehaviorSanitizer: halt on the first report, with its stack, except for the
/// third-party reports listed in ubsan.supp.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:suppressions=" TARNWICK_UBSAN_SUPPRESSIONS;
}

/// LeakSanitizer: GIO loads the shared MIME database on the first content-type guess and keeps
/// it for the life of the process, in blocks the leak check cannot trace back to a pointer.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgio-2.0.so\n";
}
