// Where kvx-calibrate's lines go. The program's own lines (progress, spots,
// truth report, written files) go to the terminal; what the libraries print
// on standard output (the smoother's iterations, the hand-over, the
// simulator's poses) goes to the run's log file "<work>/kvx-calibrate.log",
// and with --verbose to the terminal too, in the order it was printed.
//
//   kvx::calibrate::Terminal::Open(workspace.Work() + "kvx-calibrate.log", verbose);
//   std::fprintf(kvx::calibrate::Terminal::Out(), "Done\n");
//   kvx::calibrate::Terminal::Close();   // before the process ends
#ifndef kvxCalibrateTerminal_h
#define kvxCalibrateTerminal_h

#include <cstdio>
#include <string>

namespace kvx
{
namespace calibrate
{
class Terminal
{
public:
  // Sends standard output to `log` (and on to the terminal with `verbose`);
  // false with the reason when the log cannot be made, standard output
  // then left as it was.
  static bool Open(std::string const &log, bool const &verbose, std::string &problem);
  // The program's own lines: the terminal (standard output before Open).
  static std::FILE *Out();
  // Flushes everything into place and ends the copying to the terminal.
  static void Close();
};
} // namespace calibrate
} // namespace kvx

#endif
