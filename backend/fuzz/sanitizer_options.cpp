// Sanitizer defaults built into the fuzz targets, so that they behave the same however started.

/// UndefinedBehaviorSanitizer: halt on the first report, with its stack, except for the
/// third-party reports listed in ubsan.supp.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:suppressions=" TARNWICK_UBSAN_SUPPRESSIONS;
}
