// Links for the camera-server tests.
//  - InProcessCameraServerLink: the client side of a link whose server side
//    runs in this process: a queue of lines to a server thread, which hands
//    each to the server link's Dispatch, and a queue of replies (text and
//    code) back. Open for camera type 1 sends "17,<n>".
//  - ScriptedCameraServerLink: answers every line with a scripted reply and
//    code, and records the lines.
#ifndef kvxCameraServerTestLink_h
#define kvxCameraServerTestLink_h

#include "kvxInterfaceToCameraServer.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvx
{
namespace testing
{
inline void CopyReply(std::string const &text, char *const reply)
{
  if (reply)
  {
    std::snprintf(reply, InterfaceToCameraServer::MaximumReply, "%s", text.c_str());
  }
}

class InProcessCameraServerLink : public InterfaceToCameraServer
{
public:
  kvxNewMacro(InProcessCameraServerLink);

  // false: Open answers as if no server ran.
  void SetServerReachable(bool reachable) { m_Reachable = reachable; }
  InterfaceToCameraServer *GetServer() const { return m_Server; }
  std::vector<std::string> GetLines()
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Lines;
  }
  // Waits until the server has handled every line sent so far.
  void Drain()
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Requests.empty() && !m_Busy; });
  }

  int Open(int numCameras, char *, int, int, int, int cameraType) override
  {
    if (!m_Reachable)
    {
      return KVX_UNABLE_TO_INITIALIZE_CANON;
    }
    if (cameraType != 1)
    {
      return KVX_SUCCESS;
    }
    char line[32];
    std::snprintf(line, sizeof line, "%i,%i", 17, numCameras);
    char reply[MaximumReply];
    return SendAndWait(line, 0, reply);
  }
  int SendAndWaitWithRetries(char *line, int length, char *const reply) override
  {
    return SendAndWait(line, length, reply);
  }
  int SendAndWait(char *line, int, char *const reply) override
  {
    uint64_t const ticket = Push(line, true);
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [&] { return m_Answered >= ticket; });
    CopyReply(m_LastReply, reply);
    return m_LastCode;
  }
  int SendNoWait(char *line, int) override
  {
    Push(line, false);
    return KVX_SUCCESS;
  }

protected:
  InProcessCameraServerLink() : m_Server(InterfaceToCameraServer::New())
  {
    m_Thread = std::thread([this] { Serve(); });
  }
  ~InProcessCameraServerLink() override
  {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Stop = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
    m_Server->Release();
  }

private:
  struct Request
  {
    std::string Line;
    uint64_t Ticket;
  };

  uint64_t Push(char const *line, bool)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Requests.push_back({line ? line : "", ++m_Issued});
    m_Lines.push_back(line ? line : "");
    m_Changed.notify_all();
    return m_Issued;
  }

  void Serve()
  {
    for (;;)
    {
      Request request;
      {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Stop || !m_Requests.empty(); });
        if (m_Requests.empty())
        {
          return;
        }
        request = m_Requests.front();
        m_Requests.pop_front();
        m_Busy = true;
      }
      std::vector<char> line(request.Line.begin(), request.Line.end());
      line.push_back('\0');
      m_Server->ResetReturnParameters();
      int const code = m_Server->Dispatch(line.data());
      std::string const reply(reinterpret_cast<char const *>(m_Server->GetReturnParameters()));
      {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_LastReply = reply;
        m_LastCode = code;
        m_Answered = request.Ticket;
        m_Busy = false;
      }
      m_Changed.notify_all();
    }
  }

  InterfaceToCameraServer *m_Server;
  std::thread m_Thread;
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::deque<Request> m_Requests;
  std::vector<std::string> m_Lines;
  uint64_t m_Issued = 0;
  uint64_t m_Answered = 0;
  std::string m_LastReply;
  int m_LastCode = 0;
  bool m_Busy = false;
  bool m_Stop = false;
  bool m_Reachable = true;
};

class ScriptedCameraServerLink : public InterfaceToCameraServer
{
public:
  kvxNewMacro(ScriptedCameraServerLink);

  void SetAnswer(std::string const &reply, int code = 0)
  {
    m_Reply = reply;
    m_Code = code;
  }
  void SetOpenResult(int code) { m_OpenResult = code; }
  std::vector<std::string> const &GetLines() const { return m_Lines; }
  // The numbers of the last Open: cameras, port, check time, time-out, type;
  // and whether a server address was given.
  std::vector<int> const &GetOpenArguments() const { return m_OpenArguments; }
  bool GetOpenHadAddress() const { return m_OpenHadAddress; }

  int Open(int cameras, char *server, int port, int check, int timeout, int type) override
  {
    m_OpenArguments = {cameras, port, check, timeout, type};
    m_OpenHadAddress = server != nullptr;
    return m_OpenResult;
  }
  int SendAndWaitWithRetries(char *line, int length, char *const reply) override
  {
    return SendAndWait(line, length, reply);
  }
  int SendAndWait(char *line, int length, char *const reply) override
  {
    m_Lines.push_back(length > 0 ? std::string(line, static_cast<size_t>(length)) : line);
    CopyReply(m_Reply, reply);
    return m_Code;
  }
  int SendNoWait(char *line, int) override
  {
    m_Lines.push_back(line);
    return KVX_SUCCESS;
  }

protected:
  ScriptedCameraServerLink() = default;
  ~ScriptedCameraServerLink() override = default;

private:
  std::vector<std::string> m_Lines;
  std::string m_Reply;
  int m_Code = 0;
  int m_OpenResult = 0;
  std::vector<int> m_OpenArguments;
  bool m_OpenHadAddress = false;
};
} // namespace testing
} // namespace kvx

#endif
