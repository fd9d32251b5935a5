/* Preloaded into the sanitizer test runs: dlclose does nothing, so libraries
 * that are loaded at run time (the GL driver that GLX loads and unloads with
 * each display) stay mapped until the process ends. LeakSanitizer checks at
 * exit; memory a driver still holds through its own globals then stays
 * reachable, and what it does leak can be named by its library in
 * tools/lsan.supp, which an unloaded library cannot. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
