// kvx::OutputWindowCleanup keeps the log open while any holder lives: the
// library holds one from load to unload, each kvx::DebugLeaks one more. The
// last holder to go closes the log.
#ifndef kvxOutputWindowCleanup_h
#define kvxOutputWindowCleanup_h

namespace kvx
{
class OutputWindowCleanup
{
public:
  OutputWindowCleanup();
  ~OutputWindowCleanup();

  static unsigned int GetNumberOfHolders();

private:
  OutputWindowCleanup(OutputWindowCleanup const &) = delete;
  void operator=(OutputWindowCleanup const &) = delete;
};
} // namespace kvx

#endif
