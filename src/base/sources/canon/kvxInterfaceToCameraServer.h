// kvx::InterfaceToCameraServer is the link between the calibration process
// and a camera-server program, which drives the Canon cameras for it. Every
// camera operation travels as one text line ("6, 0, 0, 99, 0, 12"); pictures
// travel through the shared temporary directory, not over the link.
//  - Client side: the transport operations (Open, SendAndWait, ...) are the
//    link's; this base answers them with KVX_NOT_IMPLEMENTED and the network
//    layer implements them.
//  - Server side: Dispatch(line) parses a received line and carries it out on
//    the server's Canon camera group (command 17 creates it, 18 ends it),
//    leaving the reply text in GetReturnParameters().
// ParseCmd alone is also a tokenizer: blanks, commas and tabs separate
// tokens, a token in double quotes keeps them; lines of 1 to 256 characters,
// the first 16 tokens kept.
//
// Transports write at most MaximumReply - 1 characters and a terminating zero
// into a caller's reply buffer.
#ifndef kvxInterfaceToCameraServer_h
#define kvxInterfaceToCameraServer_h

#include "kvxErrorCode.h"
#include "kvxObject.h"

namespace kvx
{
class CanonServerSide;
class CanonGroupServerSide;

class InterfaceToCameraServer : public Object
{
public:
  kvxTypeMacro(InterfaceToCameraServer, Object);
  kvxNewMacro(InterfaceToCameraServer);

  static constexpr int MaximumLine = 256;
  static constexpr int MaximumTokens = 16;
  static constexpr int MaximumReply = 512;
  static constexpr int ReturnParametersSize = 516;
  // The most cameras a server group may be asked for.
  static constexpr int MaximumCameras = 64;

  // Number of cameras, server address (null: this computer), port (0: the
  // configured one), check time, time-out in ms, camera type (1: a Canon
  // group, which the link creates with command 17; 2: the pan-tilt-zoom
  // camera). Non-zero: no server.
  virtual int Open(int numCameras, char *server, int port, int checkTime, int timeout,
                   int cameraType);
  // The line, its length or 0, and a reply buffer of MaximumReply bytes.
  virtual int SendAndWaitWithRetries(char *line, int length, char *const reply);
  virtual int SendAndWait(char *line, int length, char *const reply);
  virtual int SendNoWait(char *line, int length);

  bool IsServerClosed() const { return m_ServerClosed; }
  void SetServerClosed() { m_ServerClosed = true; }

  void ResetReturnParameters() { m_ReturnParameters[0] = '\0'; }
  unsigned char *GetReturnParameters() { return m_ReturnParameters; }
  // Writes the reply text (cut to fit).
  void SetReturnParameters(char const *text);

  // 0, or 182 for a line of length 0 or above 256.
  int ParseCmd(char *line);
  int GetNumTokens() const { return m_NumTokens; }
  // Token i of the last parsed line (null past the kept ones).
  char *GetToken(int i) const;
  // A token read as C's "%i" does (0 when it is no number), kept within int.
  static int TokenToInt(char const *token);
  // Reads up to `count` blank-separated numbers of a reply, each in the
  // notation of "%i"; the number read, or -1 when a word is no whole number
  // ("4x", "abc") or lies outside int.
  static int ReadIntegers(char const *text, int *values, int count);
  // Reads one finite number as "%f" would, with nothing but blanks after it;
  // false otherwise.
  static bool ReadFloat(char const *text, float &value);
  // Parses and carries out one line on the server side; 182 for a line the
  // command table refuses.
  int Dispatch(char *line);

  CanonGroupServerSide *GetServerGroup() const { return m_Group; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  InterfaceToCameraServer();
  ~InterfaceToCameraServer() override;

  virtual int CheckForServer();
  int CreateGroup(int count);
  void CloseGroup();

  unsigned char m_ReturnParameters[ReturnParametersSize];
  int m_NumTokens = 0;
  char *m_Tokens[MaximumTokens];
  char m_Command[MaximumLine + 1];
  bool m_ServerClosed = false;
  CanonServerSide *m_Dispatcher = nullptr;
  CanonGroupServerSide *m_Group = nullptr;

private:
  kvxNoCopyMacro(InterfaceToCameraServer);
};
} // namespace kvx

#endif
