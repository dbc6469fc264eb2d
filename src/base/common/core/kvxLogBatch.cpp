#include "kvxLogBatch.h"

#include "kvxLog.h"

#include <string>

namespace kvx
{
namespace
{
struct Gathered
{
  int Depth = 0;
  std::string Text;
};

Gathered &ThisThread()
{
  static thread_local Gathered gathered;
  return gathered;
}

// A batch never holds more than this: a long one writes as it goes.
constexpr size_t MaxGathered = size_t(1) << 20;

void WriteOut(Gathered &g)
{
  if (g.Text.empty())
  {
    return;
  }
  std::string text;
  text.swap(g.Text);
  int const depth = g.Depth;
  g.Depth = 0; // the write itself goes to the log
  OutputWindowReportMessage(text.c_str());
  g.Depth = depth;
  text.clear();
  g.Text.swap(text); // keeps the block for the next lines
}
} // namespace

LogBatch::LogBatch()
{
  ++ThisThread().Depth;
}

LogBatch::~LogBatch()
{
  Gathered &g = ThisThread();
  if (--g.Depth == 0)
  {
    WriteOut(g);
  }
}

void LogBatch::Flush()
{
  Gathered &g = ThisThread();
  if (g.Depth > 0)
  {
    WriteOut(g);
  }
}

bool LogBatch::Gather(char const *text)
{
  Gathered &g = ThisThread();
  if (g.Depth == 0 || !text)
  {
    return false;
  }
  g.Text += text;
  if (g.Text.size() >= MaxGathered)
  {
    WriteOut(g);
  }
  return true;
}

bool LogBatch::Gather(char const *text, size_t size)
{
  Gathered &g = ThisThread();
  if (g.Depth == 0 || !text)
  {
    return false;
  }
  g.Text.append(text, size);
  if (g.Text.size() >= MaxGathered)
  {
    WriteOut(g);
  }
  return true;
}
} // namespace kvx
