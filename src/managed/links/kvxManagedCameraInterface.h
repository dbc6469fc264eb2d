// kvx::ManagedCameraInterface is the server link to the camera server
// ("QuorvaneCameraServer" for camera groups, "PTZCamera" for the pan-tilt
// camera): every command is one frame, answered by one reply frame
// "code,text" read on the caller's thread. Open keeps its arguments, so a
// failed command can reconnect and try again.
//
//   kvx::ManagedCameraInterface link;
//   int err = link.Open(4, nullptr, 0, 20, 15000, 1);   // sends "17,4"
//   char reply[kvx::TCPBaseFunctionalityAndUtil::ReplySize];
//   err = link.SendAndWaitWithRetries(command, 0, reply);
#ifndef kvxManagedCameraInterface_h
#define kvxManagedCameraInterface_h

#include "kvxTCPBaseFunctionalityAndUtil.h"

#include <string>

namespace kvx
{
class ManagedCameraInterface : public TCPBaseFunctionalityAndUtil
{
public:
  ManagedCameraInterface() : TCPBaseFunctionalityAndUtil(CameraServer) {}

  // Number of cameras, address (null: this computer, starting the server
  // program when needed), port (0: "CameraServerPort"), poll time, time-out
  // in ms, camera type (1 camera group, 2 pan-tilt camera). 0, the first
  // command's code, 182 for another type, or 42 with the cause.
  int Open(int numCameras, char const *address, int port, int pollTime, int timeOut,
           int cameraType);
  // Up to four attempts: a code of a lost or busy camera, a time-out (183)
  // or a broken connection is tried again after 10 s on a fresh connection.
  int SendAndWaitWithRetries(char *command, int length, char *const reply);
  // Open again with the arguments of the last Open.
  int OpenRecovery();
  void Close() { CloseConnection(); }

  static constexpr int MaximumAttempts = 4;
  static constexpr int RetryWaitInMilliSeconds = 10000;

protected:
  int m_NumCameras = 0;
  std::string m_IP_Peer;
  bool m_HasPeer = false;
  int m_IP_Sock = 0;
  int m_P_CheckTime = 0;
  int m_P_TimeOut = 0;
  int m_CameraType = 0;
};
} // namespace kvx

#endif
