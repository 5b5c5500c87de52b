// A desktop module as an earlier release left it beside the executable: the loader must refuse
// it before calling anything else in it.
extern "C" {

__attribute__((visibility("default"))) const char* ferrybox_desktop_version() { return "0.0.0.1"; }

__attribute__((visibility("default"))) int ferrybox_desktop_run(int, char**, void*) { return 99; }

}  // extern "C"
