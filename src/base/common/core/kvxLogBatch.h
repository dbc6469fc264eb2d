// kvx::LogBatch gathers the log lines its thread writes while it lives and
// hands them to the log in one piece when it ends: a loop that logs a line
// per item then costs one locked write, not one each. Lines of other
// threads go on as before; batches nest, the outermost one writes. An
// error or warning writes what was gathered before it, and itself, at once;
// other lines gathered are lost if the process dies before the batch ends,
// so a batch spans one step of work (milliseconds), never a whole run.
//
//   { kvx::LogBatch batch; for (auto &r : regions) kvxMessageMacro(<< r.Label); }
#ifndef kvxLogBatch_h
#define kvxLogBatch_h

#include <cstddef>

namespace kvx
{
class LogBatch
{
public:
  LogBatch();
  ~LogBatch();

  // Keeps `text` for the thread's open batch; false when it has none.
  static bool Gather(char const *text);
  // The same for the `size` characters at `text`.
  static bool Gather(char const *text, size_t size);

  // Writes what the thread's open batch has gathered so far; the batch
  // stays open.
  static void Flush();

private:
  LogBatch(LogBatch const &) = delete;
  void operator=(LogBatch const &) = delete;
};
} // namespace kvx

#endif
