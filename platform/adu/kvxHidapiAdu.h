// kvx::adu::HidapiAdu drives Ontrak ADU boards through hidapi: the first
// board with Ontrak's vendor number and the ADU200's product number, ASCII
// commands in 8-byte reports (report number 1, the text, zeros), answers
// read from the same reports. A read polls the board on kvx::Clock until the
// answer comes or its bound passes.
//
//   auto adu = kvx::adu::HidapiAdu::Create();
//   void *board = adu->OpenAduDevice(0);   // null without a board
#ifndef kvxHidapiAdu_h
#define kvxHidapiAdu_h

#include "kvxAduHid.h"

#include <memory>

namespace kvx
{
namespace adu
{
class HidapiAdu : public AduHid
{
public:
  static std::shared_ptr<AduHid> Create();

  static constexpr unsigned short VendorId = 0x0A07;
  static constexpr unsigned short ProductId = 200;
  static constexpr int ReportSize = 8;

  void *OpenAduDevice(int timeOutMs) override;
  int WriteAduDevice(void *handle, char const *command, int length, int *written,
                     int timeOutMs) override;
  int ReadAduDevice(void *handle, char *buffer, int length, int *read, int timeOutMs) override;
  int CloseAduDevice(void *handle) override;
};
} // namespace adu
} // namespace kvx

#endif
