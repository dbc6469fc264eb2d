// kvx::adu::AduHid is the stand-in for the ADU HID library of Ontrak's USB
// boards (AduHid.dll): the four calls the relay control makes, as an
// interface. kvx::adu::HidapiAdu reaches real boards through hidapi;
// kvx::adu::FakeAdu plays a board for the tests. Results follow the
// library: a handle (null when no board opened), and 1 for a write or read
// that worked, 0 for one that did not.
//
//   std::shared_ptr<kvx::adu::AduHid> adu = kvx::adu::HidapiAdu::Create();
//   void *board = adu->OpenAduDevice(0);
//   int written = 0; adu->WriteAduDevice(board, "sk2", 3, &written, 0);
//   adu->CloseAduDevice(board);
#ifndef kvxAduHid_h
#define kvxAduHid_h

namespace kvx
{
namespace adu
{
class AduHid
{
public:
  virtual ~AduHid() = default;

  // The first board found; null when none opens. A time-out of 0 waits the
  // stand-in's own bound.
  virtual void *OpenAduDevice(int timeOutMs) = 0;
  // Writes `length` characters of a command; `written` (when given) gets how
  // many went out.
  virtual int WriteAduDevice(void *handle, char const *command, int length, int *written,
                             int timeOutMs) = 0;
  // Reads the board's answer, at most `length` characters; `read` (when
  // given) gets how many came.
  virtual int ReadAduDevice(void *handle, char *buffer, int length, int *read, int timeOutMs) = 0;
  virtual int CloseAduDevice(void *handle) = 0;

  // How long a read with time-out 0 waits for the answer.
  static constexpr int DefaultReadBoundMs = 1000;
};
} // namespace adu
} // namespace kvx

#endif
