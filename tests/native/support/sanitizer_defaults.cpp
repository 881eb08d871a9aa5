// What the sanitizer runtimes of a sanitizer build read at start, built into the test binary
// so that ctest, the test command and a developer running one test all get the same checks.
// Each runtime asks only for its own function; the others are never called.

extern "C" {

const char* __asan_default_options() {
  return "detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1";
}

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }

}  // extern "C"
