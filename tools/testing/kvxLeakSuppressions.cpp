// Linked into every test program (kvx_tests): under LeakSanitizer, memory that
// libgphoto2, its camera and port drivers (loaded through libltdl) and libusb
// keep after looking for cameras is theirs, not this program's, and is not
// reported; so is what Mesa's software driver keeps for the OpenGL display,
// which stays open until the process ends. Without the sanitizer nobody calls
// it.
// Fontconfig keeps its configuration for the Qt widget tests' fonts.
extern "C" char const *__lsan_default_suppressions();

extern "C" __attribute__((used)) char const *__lsan_default_suppressions()
{
  return "leak:libgphoto2\n"
         "leak:libltdl\n"
         "leak:libusb\n"
         "leak:swrast_dri\n"
         "leak:libfontconfig\n";
}
