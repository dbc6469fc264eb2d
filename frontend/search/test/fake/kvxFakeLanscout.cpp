// A scripted stand-in of the projector-search library for the front end's
// tests. It records every call of the selection functions and, once
// started, plays its script on a thread of its own, as the library's
// dialog thread raises the operator's actions:
//   event CODE [VALUE]          raise an event without data
//   entry ADDRESS NAME W H SEL  add a chosen projector to the connect record
//   search LIBRARY ADDR:PORT..  search those addresses through the real
//                               library and add every projector that answers
//   connect [VALUE]             raise 2000 with the connect record
//   answer                      wait (up to 5 s) for the next Restart
// "fail-create" and "fail-start" as the first line make those calls fail.
#include "kvxLanscout.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::mutex g_Mutex;
std::condition_variable g_Changed;
std::string g_Script;
std::string g_Record;
int g_Restarts = 0;
bool g_Stop = false;
std::thread g_Player;
ConnectSelectCallbackFunction g_Callback = nullptr;

void Note(std::string const &line)
{
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Record += line + "\n";
}

struct ConnectRecord
{
  std::vector<uint8_t> Bytes = std::vector<uint8_t>(12956);
  int32_t Count = 0;

  uint8_t *Next() { return Count < 100 ? Bytes.data() + 156 + 128 * Count++ : nullptr; }
  void Put(uint8_t *entry, size_t at, std::string const &text, size_t width)
  {
    std::memcpy(entry + at, text.data(), std::min(text.size(), width - 1));
  }
  void Put(uint8_t *entry, size_t at, int32_t value) { std::memcpy(entry + at, &value, 4); }
};

std::mutex g_FoundMutex;
std::condition_variable g_FoundChanged;
std::vector<std::vector<uint8_t>> g_Found;
int g_Ends = 0;

int Collect(int what, int, void *record)
{
  std::lock_guard<std::mutex> lock(g_FoundMutex);
  if (what == LANSCOUT_WHAT_RESULT && record)
  {
    auto const *r = static_cast<uint8_t const *>(record);
    g_Found.emplace_back(r, r + LANSCOUT_RESULT_SIZE);
  }
  else if (what == LANSCOUT_WHAT_END)
  {
    ++g_Ends;
  }
  g_FoundChanged.notify_all();
  return 0;
}

// Each ADDR:PORT searched alone (the simulated answers listen on their own
// ports); the replies become entries as the selection makes them.
void Search(std::istringstream &in, ConnectRecord &record)
{
  std::string library;
  in >> library;
  void *lib = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!lib)
  {
    Note("search library missing");
    return;
  }
  auto create = reinterpret_cast<decltype(&LanscoutCreate)>(::dlsym(lib, "LanscoutCreate"));
  auto start = reinterpret_cast<decltype(&LanscoutStart)>(::dlsym(lib, "LanscoutStart"));
  auto destroy = reinterpret_cast<decltype(&LanscoutDestroy)>(::dlsym(lib, "LanscoutDestroy"));
  LanscoutSettings settings{};
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = inet_addr("127.0.0.1");
  std::memcpy(settings.LocalAddress, &local, 16);
  settings.Mask = inet_addr("255.0.0.0");
  settings.InitialTargets = 16;
  LanscoutHandle search = create(&settings);
  std::string target;
  while (in >> target)
  {
    size_t const colon = target.find(':');
    ProjectorSearchTarget t{};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(std::stoi(target.substr(colon + 1))));
    a.sin_addr.s_addr = inet_addr(target.substr(0, colon).c_str());
    std::memcpy(t.SocketAddress, &a, 16);
    ProjectorSearchJob job{};
    job.AcceptExtended = 1;
    job.Kind = LANSCOUT_KIND_SINGLE;
    job.TargetCount = 1;
    job.Targets = &t;
    job.WaitMilliseconds = 200;
    job.Repeats = 4;
    job.Callback = Collect;
    std::unique_lock<std::mutex> lock(g_FoundMutex);
    g_Found.clear();
    g_Ends = 0;
    lock.unlock();
    start(search, &job);
    lock.lock();
    g_FoundChanged.wait_for(lock, std::chrono::seconds(10), [] { return g_Ends > 0; });
    for (auto const &r : g_Found)
    {
      if (uint8_t *e = record.Next())
      {
        std::memcpy(e, r.data() + 96, 31);
        std::memcpy(e + 32, r.data() + 32, 64);
        std::memcpy(e + 96, r.data() + 20, 4);
        std::memcpy(e + 100, r.data() + 88, 4);
        record.Put(e, 104, 1);
        std::memcpy(e + 108, r.data() + 24, 8);
      }
      break; // one entry a projector, however often it answered
    }
  }
  destroy(search);
  ::dlclose(lib);
}

void Play(std::string script)
{
  ConnectRecord record;
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line))
  {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    int seen = 0;
    {
      std::lock_guard<std::mutex> lock(g_Mutex);
      if (g_Stop)
        return;
      seen = g_Restarts;
    }
    if (verb == "event")
    {
      int code = 0, value = 0;
      in >> code >> value;
      g_Callback(code, value, nullptr, 0, 0);
    }
    else if (verb == "entry")
    {
      std::string address, name;
      int32_t w = 0, h = 0, selectable = 1;
      in >> address >> name >> w >> h >> selectable;
      if (uint8_t *e = record.Next())
      {
        record.Put(e, 0, name, 32);
        record.Put(e, 32, address, 16);
        record.Put(e, 104, selectable);
        record.Put(e, 108, w);
        record.Put(e, 112, h);
      }
    }
    else if (verb == "search")
    {
      Search(in, record);
    }
    else if (verb == "connect")
    {
      int value = 0;
      in >> value;
      std::memcpy(record.Bytes.data() + 152, &record.Count, 4);
      g_Callback(2000, value, record.Bytes.data(), 0, 0);
    }
    else if (verb == "answer")
    {
      std::unique_lock<std::mutex> lock(g_Mutex);
      g_Changed.wait_for(lock, std::chrono::seconds(5),
                         [seen] { return g_Stop || g_Restarts > seen; });
    }
  }
}

// The player never outlives the library.
struct Unload
{
  ~Unload();
} g_Unload;

bool Scripted(char const *first)
{
  std::lock_guard<std::mutex> lock(g_Mutex);
  return g_Script.rfind(first, 0) == 0;
}

void StopPlayer()
{
  {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Stop = true;
  }
  g_Changed.notify_all();
  if (g_Player.joinable() && g_Player.get_id() != std::this_thread::get_id())
    g_Player.join();
}
Unload::~Unload()
{
  StopPlayer();
}
} // namespace

extern "C"
{
  LANSCOUT_API void *ConnectSelectCreate(uint32_t options, void *, int language,
                                         uint8_t const *adapter)
  {
    std::ostringstream line;
    line << "create 0x" << std::hex << options << std::dec << " language " << language
         << " adapter " << (adapter ? "yes" : "no");
    Note(line.str());
    static int object = 0;
    return Scripted("fail-create") ? nullptr : &object;
  }
  LANSCOUT_API int ConnectSelectSetApplication(void *, intptr_t value)
  {
    Note("application " + std::to_string(value));
    return 1;
  }
  LANSCOUT_API int ConnectSelectSetLastPJ(void *, uint8_t const *list)
  {
    int32_t count = 0;
    std::memcpy(&count, list, 4);
    std::string line = "lastpj " + std::to_string(count);
    for (int32_t i = 0; i < count && i < 2000; ++i)
      line += " " + std::string(reinterpret_cast<char const *>(list + 4 + 64 * i));
    Note(line);
    return 0;
  }
  LANSCOUT_API int ConnectSelectStart(void *, ConnectSelectCallbackFunction callback)
  {
    Note("start");
    if (Scripted("fail-start"))
      return 0;
    StopPlayer();
    std::string script;
    {
      std::lock_guard<std::mutex> lock(g_Mutex);
      g_Stop = false;
      script = g_Script;
    }
    g_Callback = callback;
    g_Player = std::thread(Play, script);
    return 1;
  }
  LANSCOUT_API int ConnectSelectRestart(void *, int answer)
  {
    Note("restart " + std::to_string(answer));
    {
      std::lock_guard<std::mutex> lock(g_Mutex);
      ++g_Restarts;
    }
    g_Changed.notify_all();
    return 1;
  }
  LANSCOUT_API void ConnectSelectDestroy(void *)
  {
    Note("destroy");
    StopPlayer();
  }

  // The test's side.
  LANSCOUT_API void FakeLanscoutScript(char const *script)
  {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Script = script;
    g_Record.clear();
  }
  LANSCOUT_API char const *FakeLanscoutRecord()
  {
    static std::string copy;
    std::lock_guard<std::mutex> lock(g_Mutex);
    copy = g_Record;
    return copy.c_str();
  }
  // Waits for the script to end (the player thread joined).
  LANSCOUT_API void FakeLanscoutFinish()
  {
    if (g_Player.joinable())
      g_Player.join();
  }
}
