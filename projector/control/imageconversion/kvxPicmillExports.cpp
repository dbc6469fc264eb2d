// The exported C functions of the image conversion library: the one
// conversion state (a picture at a time; callers do not overlap) and the
// quality level. Converted pictures go to "PCW" files made with mkstemp in
// the private temporary root and deleted when the picture is replaced or
// closed and when the library is unloaded.
#include "kvxPicmill.h"

#include "kvxHotKeyCapture.h"
#include "kvxPicmillResultCodes.h"
#include "kvxPictureCodec.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#define PJ_EXPORT __attribute__((visibility("default")))

namespace kvx
{
namespace picmill
{
namespace
{
// The quality factors of the levels on the kit's scale (2 best) and the
// libjpeg qualities that stand for them.
constexpr int JpegQuality[3] = {95, 75, 40};

struct Conversion
{
  bool Valid = false;
  bool Loaded = false;
  bool Converted = false;
  std::string ConvertedPath;
  FileKind Kind;
  int Width = 0;
  int Height = 0;
  std::string Source;
  long long SourceSize = 0;
  std::time_t SourceTime = 0;
  Pixels Picture;
  ~Conversion() { DeleteConverted(); }
  void DeleteConverted()
  {
    if (!ConvertedPath.empty())
    {
      ::unlink(ConvertedPath.c_str());
    }
    ConvertedPath.clear();
    Converted = false;
  }
};

Conversion g_Conversion;
std::atomic<int> g_Quality{0};
std::atomic<int> g_LastRaw{KitSuccess};

int Mapped(int raw)
{
  g_LastRaw = raw;
  switch (raw)
  {
  case KitSuccess:
    return code::Ok;
  case -430:
  case -429:
  case -428:
  case -427:
  case -426:
  case -292:
  case -191:
  case -148:
  case -147:
  case -146:
  case -12:
  case KitFileFormat:
    return code::UnknownPicture;
  case -100:
    return code::Cancelled;
  case KitFileCreate:
  case KitFileWrite:
    return code::WriteFailed;
  case KitFileNotFound:
    return code::NotFound;
  case KitFileRead:
    return code::ReadFailed;
  case KitMemoryTooLow:
  case KitNoMemory:
    return code::NoMemory;
  default:
    return code::Other;
  }
}

// The private temporary root (mode 0700, refused when it is a link or
// another user's), as the rest of the system resolves it.
std::string TemporaryRoot()
{
  std::string root;
  if (char const *env = std::getenv("KVX_TEMP_DIR"); env && *env)
  {
    root = env;
    for (auto at = root.find("%p"); at != std::string::npos; at = root.find("%p", at))
    {
      std::string pid = std::to_string(static_cast<long>(::getpid()));
      root.replace(at, 2, pid);
      at += pid.size();
    }
    if (root[0] != '/')
    {
      char cwd[4096];
      if (::getcwd(cwd, sizeof(cwd)))
      {
        root = std::string(cwd) + "/" + root;
      }
    }
  }
  else if (char const *xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
  {
    root = std::string(xdg) + "/kvx";
  }
  else
  {
    root = "/tmp/kvx-" + std::to_string(static_cast<unsigned long>(::getuid()));
  }
  while (root.size() > 1 && root.back() == '/')
  {
    root.pop_back();
  }
  if (::mkdir(root.c_str(), 0700) != 0 && errno == ENOENT)
  {
    // The folder that holds the root (a test's build folder).
    std::string parent = root.substr(0, root.rfind('/'));
    if (!parent.empty())
    {
      ::mkdir(parent.c_str(), 0755);
    }
    ::mkdir(root.c_str(), 0700);
  }
  if (::access(root.c_str(), W_OK) != 0)
  {
    return {};
  }
  struct stat st;
  if (::lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
  {
    return {};
  }
  return root + "/";
}

// A new "PCW" file name; the file exists (empty) until it is written.
int MakeConvertedName(Conversion &c)
{
  std::string root = TemporaryRoot();
  if (root.empty())
  {
    return KitFileCreate;
  }
  std::string name = root + "PCWXXXXXX";
  int fd = ::mkstemp(name.data());
  if (fd < 0)
  {
    return KitFileCreate;
  }
  ::close(fd);
  c.ConvertedPath = name;
  return KitSuccess;
}

int Save(Conversion &c)
{
  int raw = SaveJpeg(c.ConvertedPath, c.Picture, JpegQuality[g_Quality.load()]);
  if (raw == KitSuccess)
  {
    c.Converted = true;
  }
  return raw;
}
} // namespace
} // namespace picmill
} // namespace kvx

using namespace kvx::picmill;

extern "C"
{
  PJ_EXPORT int PjConvOpenFile(char const *path, int rotation, int width, int height)
  {
    if (!path || !*path || rotation < 0 || rotation > 3 || width <= 0 || height <= 0)
    {
      return code::BadArgument;
    }
    Conversion &c = g_Conversion;
    c.DeleteConverted();
    c.Loaded = false;
    c.Valid = false;
    c.Picture = Pixels();
    int raw = ReadFileKind(path, c.Kind);
    if (raw != KitSuccess)
    {
      return Mapped(raw);
    }
    struct stat st;
    if (::stat(path, &st) != 0)
    {
      return Mapped(KitFileNotFound);
    }
    c.Valid = true;
    c.Source = path;
    c.SourceSize = st.st_size;
    c.SourceTime = st.st_mtim.tv_sec;
    c.Width = c.Kind.Width;
    c.Height = c.Kind.Height;
    raw = LoadPicture(path, c.Picture);
    if (raw != KitSuccess)
    {
      return Mapped(raw);
    }
    c.Loaded = true;
    bool jpeg =
        c.Kind.Format == PJCONV_FORMAT_JPEG || c.Kind.Format == PJCONV_FORMAT_JPEG_PROGRESSIVE;
    if (jpeg && !c.Kind.Progressive && rotation == 0)
    {
      // The viewer sends the file itself.
      return Mapped(KitSuccess);
    }
    raw = MakeConvertedName(c);
    if (raw != KitSuccess)
    {
      return Mapped(raw);
    }
    c.Converted = true;
    if (rotation != 0)
    {
      Pixels turned;
      raw = Rotate(c.Picture, rotation, turned);
      if (raw != KitSuccess)
      {
        return Mapped(raw);
      }
      c.Picture = std::move(turned);
      c.Width = c.Picture.Width;
      c.Height = c.Picture.Height;
    }
    return Mapped(Save(c));
  }

  PJ_EXPORT int PjConvGetInformation(PjConvInformation *information)
  {
    Conversion &c = g_Conversion;
    if (!information)
    {
      return 0;
    }
    if (!c.Valid)
    {
      return code::NoPicture;
    }
    *information = PjConvInformation{};
    information->Width = static_cast<std::uint16_t>(c.Width);
    information->Height = static_cast<std::uint16_t>(c.Height);
    information->Converted = c.Converted ? 1 : 0;
    struct stat st;
    if (c.Converted && ::stat(c.ConvertedPath.c_str(), &st) == 0)
    {
      information->ConvertedSize = static_cast<std::int32_t>(st.st_size);
      information->ConvertedPath = c.ConvertedPath.c_str();
    }
    information->Format = c.Kind.Format;
    information->SourceSize = static_cast<std::int32_t>(c.SourceSize);
    std::tm local{};
    ::localtime_r(&c.SourceTime, &local);
    int fields[9] = {local.tm_sec,  local.tm_min,  local.tm_hour, local.tm_mday, local.tm_mon,
                     local.tm_year, local.tm_wday, local.tm_yday, local.tm_isdst};
    for (int i = 0; i < 9; ++i)
    {
      information->Time[i] = fields[i];
    }
    return 0;
  }

  PJ_EXPORT int PjConvSetImageSize(int width, int height)
  {
    Conversion &c = g_Conversion;
    if (!c.Valid)
    {
      return code::NoPicture;
    }
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
    {
      return code::BadArgument;
    }
    if (!c.Loaded)
    {
      int raw = LoadPicture(c.Converted ? c.ConvertedPath : c.Source, c.Picture);
      if (raw != KitSuccess)
      {
        return Mapped(raw);
      }
      c.Loaded = true;
    }
    if (c.ConvertedPath.empty())
    {
      int raw = MakeConvertedName(c);
      if (raw != KitSuccess)
      {
        return Mapped(raw);
      }
    }
    Pixels sized;
    int raw = Scale(c.Picture, width, height, sized);
    if (raw != KitSuccess)
    {
      return Mapped(raw);
    }
    c.Picture = std::move(sized);
    c.Width = width;
    c.Height = height;
    return Mapped(Save(c));
  }

  PJ_EXPORT int PjConvCloseFile(void)
  {
    Conversion &c = g_Conversion;
    if (!c.Valid)
    {
      return code::NoPicture;
    }
    c.DeleteConverted();
    c.Loaded = false;
    c.Valid = false;
    c.Picture = Pixels();
    return 0;
  }

  PJ_EXPORT int PjConvGetInternalError(void)
  {
    return g_LastRaw;
  }

  PJ_EXPORT int PJConvSetImageQuality(int level)
  {
    if (level < 0 || level > 2)
    {
      return code::OutOfRange;
    }
    g_Quality = level;
    return 0;
  }

  PJ_EXPORT int PJConvCaptureWindow(int kind, char const *path, int modifiers, int key,
                                    unsigned long window)
  {
    return HotKeyCapture::Get().Capture(kind, path, modifiers, key, window,
                                        JpegQuality[g_Quality.load()]);
  }

  PJ_EXPORT int PJConvCheckCaptureStatus(int slot)
  {
    return HotKeyCapture::Get().SlotStatus(slot);
  }
}
