// Stands in for the display-mode switcher in tests: appends its arguments,
// one line a run, to "SwitchDisplayMode.calls" beside itself.
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
  std::string self = argv[0];
  std::string::size_type const slash = self.rfind('/');
  std::string const folder = slash == std::string::npos ? "" : self.substr(0, slash + 1);
  std::ofstream calls(folder + "SwitchDisplayMode.calls", std::ios::app);
  for (int i = 1; i < argc; ++i)
  {
    calls << (i > 1 ? " " : "") << argv[i];
  }
  calls << "\n";
  return calls ? 0 : 1;
}
