// kvx::adu::FakeAdu plays an Ontrak ADU board for the tests: whether a board
// is there, the commands written to it, the answers it gives to reads, and
// writes or reads that fail or come up short.
//
//   auto fake = std::make_shared<kvx::adu::FakeAdu>();
//   fake->Answers.push_back("1");
//   relay->SetAduLibrary(fake);
//   EXPECT_EQ(fake->Written, std::vector<std::string>{"rpk0"});
#ifndef kvxFakeAdu_h
#define kvxFakeAdu_h

#include "kvxAduHid.h"

#include <deque>
#include <string>
#include <vector>

namespace kvx
{
namespace adu
{
class FakeAdu : public AduHid
{
public:
  void *OpenAduDevice(int timeOutMs) override;
  int WriteAduDevice(void *handle, char const *command, int length, int *written,
                     int timeOutMs) override;
  int ReadAduDevice(void *handle, char *buffer, int length, int *read, int timeOutMs) override;
  int CloseAduDevice(void *handle) override;

  bool Present = true;
  // A write sends only this many characters (-1: all); a failing write sends none.
  int WriteLimit = -1;
  bool FailWrites = false;
  // Answers handed out by reads in turn; a read with none left gets nothing.
  std::deque<std::string> Answers;
  std::vector<std::string> Written;
  int Opens = 0;
  int Closes = 0;
  bool IsOpen() const { return m_Open; }

private:
  bool m_Open = false;
  int m_Board = 0;
};
} // namespace adu
} // namespace kvx

#endif
