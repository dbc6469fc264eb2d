// A remote-display connector for tests: it records every call as a line of
// text and answers with results and screen sizes scripted per address.
#ifndef kvxRecordingConnector_h
#define kvxRecordingConnector_h

#include "kvxRemoteDisplayInterface.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kvx::testing
{
class RecordingConnector : public RemoteDisplayInterface
{
public:
  kvxTypeMacro(RecordingConnector, RemoteDisplayInterface);
  kvxNewMacro(RecordingConnector);

  // What every call answers for the address (0 unless scripted), per
  // operation name ("Start", "Send", "Display", ...), or for all of them.
  void SetResult(std::string const &operation, std::string const &address, int code)
  {
    m_Results[{operation, address}] = code;
  }
  void SetScreenSize(std::string const &address, int width, int height)
  {
    m_Sizes[address] = {width, height};
  }
  void SetLocal(std::string const &address) { m_Local.insert(address); }

  std::vector<std::string> Calls;
  // The pictures sent, copied.
  std::vector<std::vector<unsigned char>> Pictures;

  bool IsDNSAddressTheLocalComputer(char const *a) override
  {
    Record("IsLocal", a);
    return m_Local.count(Text(a)) > 0;
  }
  int StartDisplayOnRemoteComputer(char const *a) override { return Record("Start", a); }
  int StopDisplayOnRemoteComputer(char const *a) override { return Record("Stop", a); }
  int SendClearDisplayToRemoteComputer(char const *a) override { return Record("Clear", a); }
  int SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *image, char const *a, int l,
                                          int t, int r, int b) override
  {
    Pictures.emplace_back(image->GetDataPointer(),
                          image->GetDataPointer() +
                              static_cast<size_t>(image->GetWidth()) * image->GetHeight() * 3);
    return Record("Send", a,
                  " " + std::to_string(image->GetWidth()) + "x" +
                      std::to_string(image->GetHeight()) + " " + Rect(l, t, r, b));
  }
  int DisplayBitmapsOnRemoteComputer(char const *a) override { return Record("Display", a); }
  int GetFullComponentScreenBitmapFromItsDisplay(Data2D<unsigned char, 3> *image,
                                                 char const *a) override
  {
    return Record("Grab", a,
                  " " + std::to_string(image->GetWidth()) + "x" +
                      std::to_string(image->GetHeight()));
  }
  int GetWidthHeightOfDisplayOnRemoteComputer(char const *a, int &w, int &h) override
  {
    auto const it = m_Sizes.find(Text(a));
    w = it == m_Sizes.end() ? 1024 : it->second.first;
    h = it == m_Sizes.end() ? 768 : it->second.second;
    return Record("Size", a);
  }
  int SendStringToComponentDisplay(char const *a, int const &x, int const &y,
                                   unsigned char const *const, char *text, int const &size) override
  {
    return Record("Text", a,
                  " " + std::to_string(x) + "," + std::to_string(y) + " " +
                      (text ? text : "(null)") + " " + std::to_string(size));
  }
  int UploadFileToComponentDisplay(char const *a, char *local, char *remote) override
  {
    return Record("UploadToComponent", a, std::string(" ") + local + " " + remote);
  }
  int DownloadFileFromComponentDisplay(char const *a, char *local, char *remote) override
  {
    return Record("Download", a, std::string(" ") + local + " " + remote);
  }
  int DrawLineOnComponentDisplay(char const *a, unsigned char const *const, int const &x0,
                                 int const &y0, int const &x1, int const &y1) override
  {
    return Record("Line", a, " " + Rect(x0, y0, x1, y1));
  }
  int UploadMeshToRemoteComputer(char const *a, char const *local, char const *remote) override
  {
    return Record("UploadMesh", a, std::string(" ") + local + " " + remote);
  }
  int CopyMeshOnLocalComputer(char const *a, char const *source, char const *target) override
  {
    return Record("CopyMesh", a, std::string(" ") + source + " " + target);
  }
  int EnableWarp(char const *a) override { return Record("EnableWarp", a); }
  int DisableWarp(char const *a) override { return Record("DisableWarp", a); }
  int PlayMovieOnRemoteComputer(char const *a, wchar_t const *, wchar_t const *) override
  {
    return Record("Play", a);
  }
  int UploadFileToRemoteComputer(char const *a, char const *local, char const *remote) override
  {
    return Record("UploadFile", a, std::string(" ") + local + " " + remote);
  }
  int RunExecutableOnRemoteComputer(char const *a, wchar_t const *, wchar_t const *, int const &,
                                    wchar_t const *) override
  {
    return Record("Run", a);
  }
  int StartExecutableOnRemoteMachine(char const *a, wchar_t const *, wchar_t const *,
                                     wchar_t const *, int &process) override
  {
    process = 1;
    return Record("StartProgram", a);
  }
  int IsExecutableFinished(char const *a, int const &, bool &finished) override
  {
    finished = true;
    return Record("IsFinished", a);
  }
  int KillExecution(char const *a, int const &, bool &killed) override
  {
    killed = true;
    return Record("Kill", a);
  }
  int GetRemoteDisplayWindowBounds(char const *a, int &x, int &y, int &w, int &h) override
  {
    x = y = 0;
    GetWidthHeightOfDisplayOnRemoteComputer(a, w, h);
    Calls.pop_back();
    return Record("Bounds", a);
  }

protected:
  RecordingConnector() = default;
  ~RecordingConnector() override = default;

private:
  static std::string Text(char const *a) { return a ? a : "(null)"; }
  static std::string Rect(int l, int t, int r, int b)
  {
    return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
           std::to_string(b);
  }
  int Record(std::string const &operation, char const *a, std::string const &detail = "")
  {
    Calls.push_back(operation + " " + Text(a) + detail);
    auto it = m_Results.find({operation, Text(a)});
    if (it == m_Results.end())
    {
      it = m_Results.find({operation, "*"});
    }
    return it == m_Results.end() ? 0 : it->second;
  }

  std::map<std::pair<std::string, std::string>, int> m_Results;
  std::map<std::string, std::pair<int, int>> m_Sizes;
  std::set<std::string> m_Local;
};
} // namespace kvx::testing

#endif
