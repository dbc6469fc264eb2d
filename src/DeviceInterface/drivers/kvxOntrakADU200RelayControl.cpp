#include "kvxOntrakADU200RelayControl.h"

#include "kvxErrorCode.h"
#include "kvxHidapiAdu.h"

#include <cstdio>
#include <cstdlib>

namespace kvx
{
namespace
{
bool IsRelay(int relay)
{
  return relay >= 0 && relay <= 3;
}
} // namespace

OntrakADU200RelayControl::OntrakADU200RelayControl() : m_Adu(adu::HidapiAdu::Create()) {}

void *OntrakADU200RelayControl::OpenAndWrite(char const *command, int length)
{
  void *board = m_Adu ? m_Adu->OpenAduDevice(0) : nullptr;
  if (!board)
  {
    kvxErrorMacro(<< "No ADU200 relay board could be opened.");
    return nullptr;
  }
  int written = 0;
  if (!m_Adu->WriteAduDevice(board, command, length, &written, 0) || written != length)
  {
    kvxErrorMacro(<< "The ADU200 relay board took " << written << " of the " << length
                  << " characters of " << command << ".");
    m_Adu->CloseAduDevice(board);
    return nullptr;
  }
  return board;
}

int OntrakADU200RelayControl::Switch(char const *format, int relay)
{
  if (!IsRelay(relay))
  {
    return KVX_FAILED_TO_CONNECT_TO_RELAY;
  }
  char command[16];
  std::snprintf(command, sizeof command, format, relay);
  void *board = OpenAndWrite(command, 3);
  if (!board)
  {
    return KVX_FAILED_TO_CONNECT_TO_RELAY;
  }
  m_Adu->CloseAduDevice(board);
  return KVX_SUCCESS;
}

int OntrakADU200RelayControl::TurnRelayOn(int const &relay)
{
  return Switch("sk%d", relay);
}

int OntrakADU200RelayControl::TurnRelayOff(int const &relay)
{
  return Switch("rk%d", relay);
}

int OntrakADU200RelayControl::GetRelayStatus(int const &relay, int &status)
{
  if (!IsRelay(relay))
  {
    return KVX_FAILED_TO_CONNECT_TO_RELAY;
  }
  char command[16];
  std::snprintf(command, sizeof command, "rpk%d", relay);
  void *board = OpenAndWrite(command, 4);
  if (!board)
  {
    return KVX_FAILED_TO_CONNECT_TO_RELAY;
  }
  char answer[8] = {};
  int read = 0;
  int const ok = m_Adu->ReadAduDevice(board, answer, 7, &read, 0);
  m_Adu->CloseAduDevice(board);
  // An empty answer is no status: it must not read as relay off.
  if (!ok || read <= 0)
  {
    kvxErrorMacro(<< "The ADU200 relay board gave no status of relay " << relay << ".");
    return KVX_FAILED_TO_CONNECT_TO_RELAY;
  }
  status = std::atoi(answer);
  return KVX_SUCCESS;
}
} // namespace kvx
