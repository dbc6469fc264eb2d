#include "kvxVideoCaptureV4L2.h"

#include "kvxSetGet.h"

#include <libv4lconvert.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kvx
{
namespace v4l2
{
namespace
{
constexpr unsigned BufferCount = 4;
// How long one wait for a frame may block, so that Stop is heard soon.
constexpr int FramePollMs = 100;

int Xioctl(int fd, unsigned long request, void *arg)
{
  int r;
  do
  {
    r = ::ioctl(fd, request, arg);
  } while (r < 0 && errno == EINTR);
  return r;
}

void LogPermission(std::string const &path)
{
  kvxErrorMacro(<< "No permission to open the video device " << path
                << ". Add the user to the group 'video' (sudo adduser $USER video), log in "
                   "again and retry.");
}

void LogBusy(std::string const &path, char const *what)
{
  kvxErrorMacro(<< "The video device " << path << " is in use by another program (" << what
                << " was refused). Close other programs that show or record the camera "
                   "(video calls, camera viewers) and retry.");
}

int DeviceNumber(char const *name)
{
  return std::atoi(name + 5); // after "video"
}
} // namespace

// The device's controls through VIDIOC_QUERYCTRL, G_CTRL and S_CTRL.
class Device::DeviceControls : public Controls
{
public:
  explicit DeviceControls(int fd) : m_Fd(fd) {}
  bool Query(uint32_t id, Control &control) override
  {
    v4l2_queryctrl q;
    std::memset(&q, 0, sizeof q);
    q.id = id;
    if (Xioctl(m_Fd, VIDIOC_QUERYCTRL, &q) < 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED))
    {
      return false;
    }
    control.Minimum = q.minimum;
    control.Maximum = q.maximum;
    control.Step = q.step;
    control.Default = q.default_value;
    control.Menu = q.type == V4L2_CTRL_TYPE_MENU || q.type == V4L2_CTRL_TYPE_INTEGER_MENU;
    control.MenuValues.clear();
    if (control.Menu)
    {
      for (int32_t i = q.minimum; i <= q.maximum && i - q.minimum < 64; ++i)
      {
        v4l2_querymenu m;
        std::memset(&m, 0, sizeof m);
        m.id = id;
        m.index = static_cast<uint32_t>(i);
        if (Xioctl(m_Fd, VIDIOC_QUERYMENU, &m) == 0)
        {
          control.MenuValues.push_back(i);
        }
      }
    }
    return true;
  }
  bool Get(uint32_t id, int32_t &value) override
  {
    v4l2_control c{id, 0};
    if (Xioctl(m_Fd, VIDIOC_G_CTRL, &c) < 0)
    {
      return false;
    }
    value = c.value;
    return true;
  }
  bool Set(uint32_t id, int32_t value) override
  {
    v4l2_control c{id, value};
    return Xioctl(m_Fd, VIDIOC_S_CTRL, &c) == 0;
  }

private:
  int m_Fd;
};

std::vector<DeviceEntry> ListDevices(std::string const &folder)
{
  std::vector<std::string> nodes;
  if (DIR *dir = ::opendir(folder.c_str()))
  {
    while (dirent *e = ::readdir(dir))
    {
      if (std::strncmp(e->d_name, "video", 5) == 0 && e->d_name[5] >= '0' && e->d_name[5] <= '9')
      {
        nodes.push_back(e->d_name);
      }
    }
    ::closedir(dir);
  }
  std::sort(nodes.begin(), nodes.end(),
            [](std::string const &a, std::string const &b)
            { return DeviceNumber(a.c_str()) < DeviceNumber(b.c_str()); });
  std::vector<DeviceEntry> out;
  for (std::string const &n : nodes)
  {
    std::string const path = folder + "/" + n;
    int const fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
      if (errno == EACCES || errno == EPERM)
      {
        static std::once_flag told;
        std::call_once(told, [&path] { LogPermission(path); });
      }
      continue;
    }
    v4l2_capability cap;
    std::memset(&cap, 0, sizeof cap);
    if (Xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0)
    {
      uint32_t const caps =
          (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
      // Metadata and output nodes of the same camera are no video inputs.
      if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING))
      {
        out.push_back({path, reinterpret_cast<char const *>(cap.card)});
      }
    }
    ::close(fd);
  }
  return out;
}

std::unique_ptr<Device> Device::Open(std::string const &path)
{
  int const fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
  {
    if (errno == EACCES || errno == EPERM)
    {
      LogPermission(path);
    }
    else
    {
      kvxErrorMacro(<< "Could not open the video device " << path << ": " << std::strerror(errno)
                    << ". Check that the camera is plugged in.");
    }
    return nullptr;
  }
  std::unique_ptr<Device> d(new Device);
  d->m_Path = path;
  d->m_Fd = fd;
  v4l2_capability cap;
  std::memset(&cap, 0, sizeof cap);
  if (Xioctl(fd, VIDIOC_QUERYCAP, &cap) < 0)
  {
    kvxErrorMacro(<< path << " is no video device.");
    return nullptr;
  }
  d->m_Name = reinterpret_cast<char const *>(cap.card);
  d->m_Controls = std::make_unique<DeviceControls>(fd);
  d->m_Convert = v4lconvert_create(fd);
  if (!d->m_Convert || d->ReadFormats() != Ok)
  {
    kvxErrorMacro(<< "The video device " << path << " offers no format that can be converted "
                  << "to colour pictures.");
    return nullptr;
  }
  v4l2_format f;
  std::memset(&f, 0, sizeof f);
  f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (Xioctl(fd, VIDIOC_G_FMT, &f) == 0)
  {
    d->m_SourceFormat = f.fmt.pix.pixelformat;
    d->m_Width = static_cast<int>(f.fmt.pix.width);
    d->m_Height = static_cast<int>(f.fmt.pix.height);
  }
  return d;
}

Device::~Device()
{
  Stop();
  if (m_Convert)
  {
    v4lconvert_destroy(m_Convert);
  }
  if (m_Fd >= 0)
  {
    ::close(m_Fd);
  }
}

Controls &Device::GetControls()
{
  return *m_Controls;
}

bool Device::HasVideoProperties()
{
  for (int p = 0; p < NumberOfProperties; ++p)
  {
    long v = 0, f = 0;
    if (GetProperty(*m_Controls, p, v, f))
    {
      return true;
    }
  }
  return false;
}

Result Device::ReadFormats()
{
  m_Formats.clear();
  for (uint32_t i = 0; i < 64; ++i)
  {
    v4l2_fmtdesc fd;
    std::memset(&fd, 0, sizeof fd);
    fd.index = i;
    fd.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(m_Fd, VIDIOC_ENUM_FMT, &fd) < 0)
    {
      break;
    }
    PixelFormat pf;
    pf.FourCC = fd.pixelformat;
    for (uint32_t j = 0; j < 256; ++j)
    {
      v4l2_frmsizeenum s;
      std::memset(&s, 0, sizeof s);
      s.index = j;
      s.pixel_format = fd.pixelformat;
      if (Xioctl(m_Fd, VIDIOC_ENUM_FRAMESIZES, &s) < 0)
      {
        break;
      }
      if (s.type == V4L2_FRMSIZE_TYPE_DISCRETE)
      {
        pf.Sizes.push_back(
            {static_cast<int>(s.discrete.width), static_cast<int>(s.discrete.height)});
      }
      else
      {
        pf.Sizes.push_back(
            {static_cast<int>(s.stepwise.max_width), static_cast<int>(s.stepwise.max_height)});
        break;
      }
    }
    m_Formats.push_back(pf);
  }
  return FrameSizes(m_Formats).empty() ? Fail : Ok;
}

Result Device::SetFormat(int width, int height)
{
  if (m_Thread.joinable())
  {
    return Fail;
  }
  uint32_t const source = SourceFormatFor(m_Formats, width, height);
  if (source == 0)
  {
    return Fail;
  }
  v4l2_format f;
  std::memset(&f, 0, sizeof f);
  f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  f.fmt.pix.width = static_cast<uint32_t>(width);
  f.fmt.pix.height = static_cast<uint32_t>(height);
  f.fmt.pix.pixelformat = source;
  f.fmt.pix.field = V4L2_FIELD_ANY;
  if (Xioctl(m_Fd, VIDIOC_S_FMT, &f) < 0)
  {
    if (errno == EBUSY)
    {
      LogBusy(m_Path, "setting the format");
    }
    else
    {
      kvxErrorMacro(<< "The video device " << m_Path << " refused " << width << " x " << height
                    << " in " << FourCCText(source) << ": " << std::strerror(errno));
    }
    return Fail;
  }
  if (f.fmt.pix.width > static_cast<uint32_t>(std::numeric_limits<int>::max()) ||
      f.fmt.pix.height > static_cast<uint32_t>(std::numeric_limits<int>::max()) ||
      !IsFrameSizeUsable(static_cast<int>(f.fmt.pix.width), static_cast<int>(f.fmt.pix.height)))
  {
    kvxErrorMacro(<< "The video device " << m_Path << " chose frames of " << f.fmt.pix.width
                  << " x " << f.fmt.pix.height << ", which cannot be handed on.");
    return Fail;
  }
  m_SourceFormat = f.fmt.pix.pixelformat;
  m_Width = static_cast<int>(f.fmt.pix.width);
  m_Height = static_cast<int>(f.fmt.pix.height);
  return Ok;
}

Result Device::GetFormat(int &width, int &height) const
{
  width = m_Width;
  height = m_Height;
  return m_Width > 0 && m_Height > 0 ? Ok : Fail;
}

Result Device::Start(FrameSink sink)
{
  if (m_Thread.joinable() || !sink)
  {
    return Fail;
  }
  v4l2_requestbuffers req;
  std::memset(&req, 0, sizeof req);
  req.count = BufferCount;
  req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  req.memory = V4L2_MEMORY_MMAP;
  if (Xioctl(m_Fd, VIDIOC_REQBUFS, &req) < 0 || req.count == 0)
  {
    if (errno == EBUSY)
    {
      LogBusy(m_Path, "asking for frame buffers");
    }
    else
    {
      kvxErrorMacro(<< "The video device " << m_Path << " cannot stream into memory-mapped "
                    << "buffers: " << std::strerror(errno));
    }
    return Fail;
  }
  m_Buffers.assign(req.count, Buffer());
  for (uint32_t i = 0; i < req.count; ++i)
  {
    v4l2_buffer b;
    std::memset(&b, 0, sizeof b);
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    b.index = i;
    if (Xioctl(m_Fd, VIDIOC_QUERYBUF, &b) < 0)
    {
      Stop();
      return Fail;
    }
    void *p = ::mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_Fd, b.m.offset);
    if (p == MAP_FAILED)
    {
      Stop();
      return Fail;
    }
    m_Buffers[i] = {p, b.length};
    if (Xioctl(m_Fd, VIDIOC_QBUF, &b) < 0)
    {
      Stop();
      return Fail;
    }
  }
  v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (Xioctl(m_Fd, VIDIOC_STREAMON, &type) < 0)
  {
    if (errno == EBUSY)
    {
      LogBusy(m_Path, "starting the stream");
    }
    Stop();
    return Fail;
  }
  m_Sink = std::move(sink);
  m_Stop = false;
  m_Thread = std::thread([this] { Stream(); });
  return Ok;
}

void Device::Stream()
{
  v4l2_format src;
  std::memset(&src, 0, sizeof src);
  src.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  Xioctl(m_Fd, VIDIOC_G_FMT, &src);
  v4l2_format dst = src;
  dst.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
  dst.fmt.pix.bytesperline = src.fmt.pix.width * 3;
  dst.fmt.pix.sizeimage = dst.fmt.pix.bytesperline * src.fmt.pix.height;
  int const width = static_cast<int>(src.fmt.pix.width);
  int const height = static_cast<int>(src.fmt.pix.height);
  if (src.fmt.pix.width > static_cast<uint32_t>(std::numeric_limits<int>::max()) ||
      src.fmt.pix.height > static_cast<uint32_t>(std::numeric_limits<int>::max()) ||
      !IsFrameSizeUsable(width, height))
  {
    kvxErrorMacro(<< "The video device " << m_Path << " streams frames of " << src.fmt.pix.width
                  << " x " << src.fmt.pix.height << ", which cannot be handed on.");
    return;
  }
  std::vector<uint8_t> converted(dst.fmt.pix.sizeimage);
  bool told = false;
  while (!m_Stop)
  {
    pollfd p{m_Fd, POLLIN, 0};
    int const n = ::poll(&p, 1, FramePollMs);
    if (n <= 0)
    {
      continue;
    }
    v4l2_buffer b;
    std::memset(&b, 0, sizeof b);
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(m_Fd, VIDIOC_DQBUF, &b) < 0)
    {
      if (errno == ENODEV && !told)
      {
        kvxErrorMacro(<< "The video device " << m_Path << " was unplugged.");
        told = true;
      }
      continue;
    }
    if (b.index < m_Buffers.size())
    {
      int const r = v4lconvert_convert(
          m_Convert, &src, &dst, static_cast<unsigned char *>(m_Buffers[b.index].Start),
          static_cast<int>(b.bytesused), converted.data(), static_cast<int>(converted.size()));
      if (r >= static_cast<int>(converted.size()))
      {
        std::vector<uint8_t> frame = BottomUpPadded(converted.data(), width, height);
        double const time = static_cast<double>(b.timestamp.tv_sec) +
                            static_cast<double>(b.timestamp.tv_usec) * 1e-6;
        m_Sink(time, frame.data(), static_cast<long>(frame.size()));
      }
      else if (!told)
      {
        // A damaged compressed frame is common; the next one is tried.
        kvxWarningMacro(<< "A frame of " << m_Path
                        << " could not be converted: " << v4lconvert_get_error_message(m_Convert));
        told = true;
      }
    }
    Xioctl(m_Fd, VIDIOC_QBUF, &b);
  }
}

Result Device::Stop()
{
  if (m_Thread.joinable())
  {
    m_Stop = true;
    m_Thread.join();
  }
  if (m_Fd >= 0 && !m_Buffers.empty())
  {
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Xioctl(m_Fd, VIDIOC_STREAMOFF, &type);
    for (Buffer const &b : m_Buffers)
    {
      if (b.Start)
      {
        ::munmap(b.Start, b.Length);
      }
    }
    m_Buffers.clear();
    v4l2_requestbuffers req;
    std::memset(&req, 0, sizeof req);
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    Xioctl(m_Fd, VIDIOC_REQBUFS, &req);
  }
  m_Sink = nullptr;
  return Ok;
}
} // namespace v4l2
} // namespace kvx
