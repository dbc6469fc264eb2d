#include "kvxFindGridFromImage.h"

#include "kvxClassInitializer.h"
#include "kvxDetectGridRPTV.h"
#include "kvxDetermineCandidateSpots.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplayOrientation.h"
#include "kvxErrorCode.h"
#include "kvxGridContainer.h"
#include "kvxImageWriter.h"
#include "kvxLargePages.h"
#include "kvxLogBatch.h"
#include "kvxLogText.h"
#include "kvxParallelFor.h"
#include "kvxRegionSelector.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kvx
{
namespace
{
using Candidates = DetermineCandidateSpots<Data2D<unsigned char, 3>>;

// The candidate filter as every search sets it up.
SmartPointer<Candidates> MakeCandidates(Data2D<unsigned char, 3> *image,
                                        RunLengthEncodedImage<unsigned char> *bright,
                                        float multiplier, float override, int ignoreEdges,
                                        int channel)
{
  auto c = SmartPointer<Candidates>::Take(new (std::nothrow) Candidates);
  if (c)
  {
    c->SetInput(image);
    c->SetBrightImage(bright);
    c->SetThresholdMultiplier(multiplier);
    c->SetOverrideThresholdMultiplier(override);
    c->SetIgnoreEdgeSpots(ignoreEdges);
    c->SetColorChannelUsed(channel);
    // Only the regions are read.
    c->SetWriteLabelImage(false);
  }
  return c;
}

float Dist2(Vector2 const &a, Vector2 const &b)
{
  float const dx = a.Getx() - b.Getx();
  float const dy = a.Gety() - b.Gety();
  return dx * dx + dy * dy;
}

// A copy of a camera picture to draw on: in large pages where the system
// has them, as mapping tens of megabytes page by page costs more than the
// copy itself. 0, or the allocation's code.
int CopyToDrawOn(Data2D<unsigned char, 3> const &image, Data2D<unsigned char, 3> &copy)
{
  size_t const bytes = size_t(image.GetWidth()) * size_t(image.GetHeight()) * 3;
  if (!image.GetDataPointer() || image.GetWidth() < 0 || image.GetHeight() < 0 ||
      bytes != image.GetNumElements())
  {
    return copy.DeepCopy(image);
  }
  copy.SetWidth(image.GetWidth());
  copy.SetHeight(image.GetHeight());
  if (int const err = copy.Allocate())
  {
    return err;
  }
  detail::AdviseLargePages(copy.GetDataPointer(), bytes);
  // In pieces on several threads, which also share the mapping of pages.
  size_t const pieces = std::clamp<size_t>(bytes >> 21, 1, 16);
  unsigned char *to = copy.GetDataPointer();
  unsigned char const *from = image.GetDataPointer();
  ParallelFor(pieces,
              [&](size_t k)
              {
                size_t const first = bytes * k / pieces;
                size_t const last = bytes * (k + 1) / pieces;
                std::memcpy(to + first, from + first, last - first);
              });
  return 0;
}

// The grid's marks: the lines DetectGridRPTV::DepictOutput draws, from
// each spot of the grid to its right and lower neighbours, at the rounded
// centres. Empty when it would draw nothing.
struct Mark
{
  int X0, Y0, X1, Y1;
};

std::vector<Mark> GridMarks(DetectGridRPTV const &d, Stack<ConnectedRegion> const &regions)
{
  std::vector<Mark> marks;
  GridContainer const *c = d.GetGridContainer();
  if (!c || c->GetGridSpotForId0() < 0)
  {
    return marks;
  }
  int const n = regions.GetNumElements();
  int const numx = d.GetNumx();
  int const numy = d.GetNumy();
  auto id = [&](int x, int y) { return c->GetGridSpotId(c->GetGridSpot(x, y)); };
  auto valid = [n](int i) { return i >= 0 && i < n; };
  auto centre = [&](int i, int &x, int &y)
  {
    x = int(std::floor(regions[i].Center[0] + 0.5f));
    y = int(std::floor(regions[i].Center[1] + 0.5f));
  };
  for (int y = 0; y < numy; ++y)
  {
    for (int x = 0; x < numx; ++x)
    {
      int const i = id(x, y);
      if (!valid(i))
      {
        continue;
      }
      Mark m{};
      centre(i, m.X0, m.Y0);
      if (x + 1 < numx && valid(id(x + 1, y)))
      {
        centre(id(x + 1, y), m.X1, m.Y1);
        marks.push_back(m);
      }
      if (y + 1 < numy && valid(id(x, y + 1)))
      {
        centre(id(x, y + 1), m.X1, m.Y1);
        marks.push_back(m);
      }
    }
  }
  return marks;
}

// The pixels of the marks in rows [first, last), stepped and clamped to the
// picture as Data2D::DrawLine does. All marks have one colour, so drawing
// them band by band gives the bytes of drawing them one after another.
void DrawMarksInRows(Data2D<unsigned char, 3> &picture, std::vector<Mark> const &marks, int first,
                     int last)
{
  int const w = picture.GetWidth();
  int const h = picture.GetHeight();
  unsigned char *const p = picture.GetDataPointer();
  auto set = [&](int64_t x, int64_t y)
  {
    int64_t const cy = std::clamp<int64_t>(y, 0, std::max(h - 1, 0));
    if (cy >= first && cy < last)
    {
      int64_t const cx = std::clamp<int64_t>(x, 0, std::max(w - 1, 0));
      unsigned char *q = p + 3 * (cy * w + cx);
      q[0] = 255;
      q[1] = 255;
      q[2] = 0;
    }
  };
  for (Mark const &m : marks)
  {
    int64_t const lo = std::clamp<int64_t>(std::min(m.Y0, m.Y1), 0, std::max(h - 1, 0));
    int64_t const hi = std::clamp<int64_t>(std::max(m.Y0, m.Y1), 0, std::max(h - 1, 0));
    if (hi < first || lo >= last)
    {
      continue;
    }
    int64_t const dx = int64_t(m.X1) - m.X0;
    int64_t const dy = int64_t(m.Y1) - m.Y0;
    int64_t const n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (n == 0)
    {
      set(m.X0, m.Y0);
      continue;
    }
    for (int64_t i = 0; i <= n; ++i)
    {
      float const t = float(i) / float(n);
      set(m.X0 + int64_t(std::floor(float(dx) * t + 0.5f)),
          m.Y0 + int64_t(std::floor(float(dy) * t + 0.5f)));
    }
  }
}

// The grid's diagnostic picture: a copy of the camera picture with the
// grid's marks, both over bands of rows on several threads (each band's
// marks drawn while its rows are in the cache). A `copy` that has the
// picture's size already keeps its block. 0, or the allocation's code.
int CopyWithGrid(Data2D<unsigned char, 3> const &image, DetectGridRPTV const &d,
                 Stack<ConnectedRegion> const &regions, Data2D<unsigned char, 3> &copy)
{
  int const w = image.GetWidth();
  int const h = image.GetHeight();
  size_t const bytes = size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 3;
  if (!image.GetDataPointer() || w <= 0 || h <= 0 || bytes != image.GetNumElements())
  {
    int const err = CopyToDrawOn(image, copy);
    if (err == 0)
    {
      d.DepictOutput(&copy);
    }
    return err;
  }
  if (!copy.GetDataPointer() || copy.GetWidth() != w || copy.GetHeight() != h ||
      copy.GetNumElements() != bytes)
  {
    copy.SetWidth(w);
    copy.SetHeight(h);
    if (int const err = copy.Allocate())
    {
      return err;
    }
    detail::AdviseLargePages(copy.GetDataPointer(), bytes);
  }
  std::vector<Mark> const marks = GridMarks(d, regions);
  size_t const bands = std::clamp<size_t>(bytes >> 21, 1, size_t(h));
  unsigned char *to = copy.GetDataPointer();
  unsigned char const *from = image.GetDataPointer();
  size_t const rowBytes = size_t(w) * 3;
  ParallelFor(bands,
              [&](size_t k)
              {
                int const first = int(int64_t(h) * int64_t(k) / int64_t(bands));
                int const last = int(int64_t(h) * int64_t(k + 1) / int64_t(bands));
                std::memcpy(to + size_t(first) * rowBytes, from + size_t(first) * rowBytes,
                            size_t(last - first) * rowBytes);
                DrawMarksInRows(copy, marks, first, last);
              });
  return 0;
}

std::string TempFile(char const *name)
{
  char const *dir = DirectoryInitializer::GetTempDirectoryName();
  return std::string(dir ? dir : "") + name;
}

std::string GridPictureName(int projectorNum, int cameraNum)
{
  char name[64];
  std::snprintf(name, sizeof(name), "imagechecker6_p%02d_c%02d.tif", projectorNum, cameraNum);
  return TempFile(name);
}

// The diagnostic pictures written in the background: one thread writes them
// in the order given, so that a name given twice ends with the later
// picture, and stops when none is left. Two pictures wait at most (each is
// a camera picture's copy); more make the giver wait. The same thread gives up big images the
// caller is done with (their unmapping costs milliseconds). The last picture written is kept for
// the next one of its size: a fresh block costs the mapping and clearing of tens of megabytes. The
// queue is drained before the process ends.
class PictureQueue
{
public:
  static PictureQueue &Get()
  {
    static PictureQueue queue;
    return queue;
  }

  // The picture goes to `path`.
  void Add(std::string path, SmartPointer<Data2D<unsigned char, 3>> picture)
  {
    Push(Job{std::move(path), std::move(picture), {}});
  }

  // `last` holds the object's only reference, given up there.
  void Release(SmartPointer<Object> last) { Push(Job{{}, {}, std::move(last)}); }

  // The kept picture if it is width x height, else a new empty one.
  SmartPointer<Data2D<unsigned char, 3>> TakeSpare(int width, int height)
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (m_Spare && m_Spare->GetWidth() == width && m_Spare->GetHeight() == height)
    {
      return std::move(m_Spare);
    }
    return MakeNew<Data2D<unsigned char, 3>>();
  }

  // Gives up the kept picture: no more pictures are coming.
  void DropSpare()
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Spare.Reset();
  }

  // Keeps `last` (its only reference) for the next picture; returns the
  // one kept before, to be given up.
  SmartPointer<Data2D<unsigned char, 3>> KeepSpare(SmartPointer<Data2D<unsigned char, 3>> last)
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    std::swap(m_Spare, last);
    return last;
  }

  // While held, what is given waits (unless the queue is full), so that
  // the writing does not compete with the caller's next steps.
  void Hold(bool held)
  {
    std::unique_lock<std::mutex> hold(m_Lock);
    m_Held = held;
    if (!held)
    {
      Start(hold);
    }
  }

  void Wait()
  {
    std::unique_lock<std::mutex> hold(m_Lock);
    ++m_Draining;
    Start(hold);
    m_Changed.wait(hold, [this] { return m_Jobs.empty() && !m_Busy; });
    --m_Draining;
    if (m_Thread.joinable())
    {
      m_Thread.join();
    }
  }

  ~PictureQueue() { Wait(); }

private:
  PictureQueue() = default;

  struct Job
  {
    std::string Path;
    SmartPointer<Data2D<unsigned char, 3>> Picture;
    SmartPointer<Object> Last;

    void Run(PictureQueue &queue)
    {
      if (!Path.empty())
      {
        ImageWriter::Write(Path.c_str(), Picture.Get());
      }
      if (Picture)
      {
        queue.KeepSpare(std::move(Picture)).Reset();
      }
      Last.Reset();
    }
  };

  void Push(Job job)
  {
    std::unique_lock<std::mutex> hold(m_Lock);
    if (m_Jobs.size() >= MaxWaiting)
    {
      Start(hold);
      m_Changed.wait(hold, [this] { return m_Jobs.size() < MaxWaiting; });
    }
    m_Jobs.push_back(std::move(job));
    Start(hold);
  }

  // Whether a job is to be done now; the lock is held.
  bool Runnable() const
  {
    return !m_Jobs.empty() && (!m_Held || m_Draining > 0 || m_Jobs.size() >= MaxWaiting);
  }

  // The thread for the jobs waiting, unless it runs; `hold` is locked.
  void Start(std::unique_lock<std::mutex> &hold)
  {
    if (m_Busy || !Runnable())
    {
      return;
    }
    if (m_Thread.joinable())
    {
      m_Thread.join(); // done with its last job
    }
    try
    {
      m_Thread = std::thread([this] { Work(); });
      m_Busy = true;
    }
    catch (std::system_error const &)
    {
      // No thread to be had: done here, as without the queue.
      std::deque<Job> jobs;
      jobs.swap(m_Jobs);
      hold.unlock();
      for (Job &job : jobs)
      {
        job.Run(*this);
      }
      hold.lock();
      m_Changed.notify_all();
    }
  }

  void Work()
  {
    std::unique_lock<std::mutex> hold(m_Lock);
    while (Runnable())
    {
      Job job = std::move(m_Jobs.front());
      m_Jobs.pop_front();
      m_Changed.notify_all();
      hold.unlock();
      job.Run(*this);
      hold.lock();
    }
    m_Busy = false;
    m_Changed.notify_all();
  }

  static constexpr size_t MaxWaiting = 2;
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  std::deque<Job> m_Jobs;
  bool m_Busy = false;
  bool m_Held = false;
  int m_Draining = 0;
  std::thread m_Thread;
  SmartPointer<Data2D<unsigned char, 3>> m_Spare;
};

// The grid's picture written here, after the pictures of the same names
// given to the background; its pages are given up there.
void WriteGridPicture(SmartPointer<Data2D<unsigned char, 3>> copy, int projectorNum, int cameraNum)
{
  PictureQueue &queue = PictureQueue::Get();
  queue.Wait();
  ImageWriter::Write(GridPictureName(projectorNum, cameraNum).c_str(), copy.Get());
  auto earlier = queue.KeepSpare(std::move(copy));
  if (earlier)
  {
    // Unmapped there; no reference stays here.
    SmartPointer<Object> last(earlier.Get());
    earlier.Reset();
    queue.Release(std::move(last));
  }
}

void DrawLine(Data2D<unsigned char, 3> *image, Vector2 const &a, Vector2 const &b,
              unsigned char const colour[3])
{
  int const w = image->GetWidth();
  int const h = image->GetHeight();
  unsigned char *p = image->GetDataPointer();
  float const dx = b.Getx() - a.Getx();
  float const dy = b.Gety() - a.Gety();
  int const steps = int(std::min(std::max(std::fabs(dx), std::fabs(dy)), 100000.0f));
  for (int s = 0; s <= steps; ++s)
  {
    float const t = steps ? float(s) / float(steps) : 0.0f;
    int const x = int(std::floor(a.Getx() + t * dx + 0.5f));
    int const y = int(std::floor(a.Gety() + t * dy + 0.5f));
    if (x >= 0 && y >= 0 && x < w && y < h)
    {
      unsigned char *q = p + 3 * (int64_t(y) * w + x);
      q[0] = colour[0];
      q[1] = colour[1];
      q[2] = colour[2];
    }
  }
}

Vector2 CentreOf(Stack<ConnectedRegion> const &s, int i)
{
  return Vector2(s[i].Center[0], s[i].Center[1]);
}
} // namespace

FindGridFromImage::~FindGridFromImage()
{
  if (m_QueuedDiagnosticPictures)
  {
    WaitForDiagnosticPictures();
  }
  ReleaseCountedObject(m_GridDetector);
  ReleaseCountedObject(m_BrightImage);
}

void FindGridFromImage::SetGridDetector(DetectGridRPTV *d)
{
  SetCountedObject(m_GridDetector, d);
}

void FindGridFromImage::SetDetectAllSpots(int const &numx, int const &numy, int const &orientation,
                                          bool const &partialPattern)
{
  DetectGridRPTV *d = DetectGridRPTV::New();
  // The detector of an earlier grid is given up here rather than leaked.
  ReleaseCountedObject(m_GridDetector);
  m_GridDetector = d;
  m_DisplayOrientationToUse = orientation;
  m_PartialPattern = partialPattern;
  if (!partialPattern && d)
  {
    int nx = numx;
    int ny = numy;
    if (DisplayOrientation::IsYAndXFlipped(orientation))
    {
      std::swap(nx, ny);
    }
    d->SetGridSize(nx, ny);
    if (d->GetGridContainer())
    {
      d->GetGridContainer()->SetDetectEntireGrid();
    }
  }
}

void FindGridFromImage::CleanUp()
{
  ReleaseCountedObject(m_GridDetector);
  ReleaseCountedObject(m_BrightImage);
  m_PartialPattern = false;
}

float FindGridFromImage::GetPitch() const
{
  return float(m_StepX * m_ExpectedPixelX + m_StepY * m_ExpectedPixelY) *
         (m_DesiredSpotSpacing + 1.0f) * 0.5f;
}

int FindGridFromImage::CheckForGettingGoodNumberOfSpots(unsigned const &found,
                                                        unsigned const &expected,
                                                        unsigned const &minimum,
                                                        unsigned const &maximum)
{
  kvxMessageAtLineMacro(570, << "Range of Num Spots: " << minimum << " " << expected << " "
                             << maximum << " and found " << found);
  if (found == expected)
  {
    return 0;
  }
  if (found > maximum)
  {
    kvxErrorAtLineMacro(579, << "Detected " << found << " which is more than " << expected
                             << "regions");
    return KVX_TOO_MANY_SPOTS_FOUND;
  }
  if (found >= minimum)
  {
    return 0;
  }
  kvxErrorAtLineMacro(587, << "Detected " << found << " which is less than " << expected
                           << "regions");
  return KVX_TOO_FEW_SPOTS_FOUND;
}

int FindGridFromImage::FindGrid(Data2D<unsigned char, 3> *image, unsigned const &minimum,
                                unsigned const &expected, unsigned const &maximum, Vector2 *out,
                                int const &projectorNum, int const &cameraNum)
{
  // Its steps log a line or more per spot.
  LogBatch batch;
  if (!image || !out)
  {
    kvxErrorMacro(<< "No picture or no output for the spot grid");
    return KVX_INVALID_PARAMETERS;
  }
  if (m_BrightAverageIntensity < 0)
  {
    return FindBackCameraGrid(image, minimum, expected, maximum, out);
  }
  if (!m_GridDetector)
  {
    kvxErrorMacro(<< "No grid declared: SetDetectAllSpots comes first");
    return KVX_INVALID_PARAMETERS;
  }
  std::unique_ptr<Stack<ConnectedRegion>> selected;
  // The candidates' label image, given up in the background after them.
  SmartPointer<Object> labels;
  {
    auto candidates = MakeCandidates(image, m_BrightImage, m_LowIntensityThresholdMultiplier,
                                     m_OverrideLowIntensityThresholdMultiplier, m_IgnoreEdgeSpots,
                                     m_ColorChannelUsed);
    if (!candidates)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    if (int const err = candidates->Update())
    {
      return err;
    }
    // The average was measured over all three channels while the spots
    // light one.
    int brightness = m_BrightAverageIntensity;
    if (m_ColorChannelUsed != m_BrightColorChannelUsed && m_BrightColorChannelUsed == -1)
    {
      brightness = int(double(brightness) / 3.0);
    }
    auto selector = MakeNew<RegionSelector>();
    selector->SetExpectedNumber(int(expected));
    selector->SetExpectedSize(m_ExpectedPixelX * m_ExpectedPixelY);
    selector->SetExpectedBrightness(brightness);
    selector->SetBrightnessLowThresh(0.6f);
    selector->SetSizeLowThresh(0.6f);
    selector->SetSizeHighThresh(3.0f);
    selector->SetTryReallyHardToGetAllSpots(m_TryReallyHardToGetAllSpots);
    kvxMessageAtLineMacro(176, << "Expected Size x,y " << m_ExpectedPixelX << " "
                               << m_ExpectedPixelY);
    selected.reset(selector->Select(candidates->GetRegions()));
    labels = SmartPointer<Object>(candidates->GetOutput());
  }
  if (labels)
  {
    PictureQueue::Get().Release(std::move(labels));
  }
  if (!selected)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  unsigned const found = unsigned(selected->GetNumElements());
  if (int const err = CheckForGettingGoodNumberOfSpots(found, expected, minimum, maximum))
  {
    return err;
  }
  float const pitch = GetPitch();
  if (m_PartialPattern)
  {
    return TryToFitPartialPattern(selected.get(), pitch, out);
  }
  DetectGridRPTV *d = m_GridDetector;
  d->SetRegions(selected.get());
  d->SetProjectionThreshold(pitch / 3.0f);
  d->SetLowSizeFractionalThreshold(m_LowSizeFractionalThreshold);
  d->SetHighSizeFractionalThreshold(m_HighSizeFractionalThreshold);
  d->SetMaxAngleThreshold(m_GridDetectorMaxAngleThreshold);
  d->SetFailureThreshold(found == expected && m_SpuriousSpotsUnlikely ? 0.4f : 0.25f);
  int const detected = d->Update();
  if (detected != 0)
  {
    kvxErrorAtLineMacro(234, << "Was unable to detect grid properly.");
    d->SetRegions(nullptr);
    return KVX_UNABLE_TO_DETECT_GRID_FROM_SPOTS;
  }
  WorkExtraHardOnEdgeSpots(d, *selected);
  WorkExtraHardOnEdgeSpotsB(d, *selected);
  if (m_DiagnosticPicturesInBackground)
  {
    // Drawn now, while the detector holds the regions; written later.
    auto copy = PictureQueue::Get().TakeSpare(image->GetWidth(), image->GetHeight());
    if (copy && CopyWithGrid(*image, *d, *selected, *copy) == 0)
    {
      PictureQueue::Get().Add(GridPictureName(projectorNum, cameraNum), std::move(copy));
      m_QueuedDiagnosticPictures = true;
    }
  }
  else
  {
    auto copy = PictureQueue::Get().TakeSpare(image->GetWidth(), image->GetHeight());
    if (copy && CopyWithGrid(*image, *d, *selected, *copy) == 0)
    {
      WriteGridPicture(std::move(copy), projectorNum, cameraNum);
    }
  }
  DisplayOrientation::SetRectGridData(m_DisplayOrientationToUse, d, *selected, out);
  // The regions go with this call; the detector must not point at them.
  d->SetRegions(nullptr);
  return 0;
}

int FindGridFromImage::FindBackCameraGrid(Data2D<unsigned char, 3> *image, unsigned const &minimum,
                                          unsigned const & /*expected*/, unsigned const &maximum,
                                          Vector2 *out)
{
  if (!m_GridDetector)
  {
    kvxErrorMacro(<< "No grid declared: SetDetectAllSpots comes first");
    return KVX_INVALID_PARAMETERS;
  }
  std::unique_ptr<Stack<ConnectedRegion>> selected;
  {
    auto candidates = MakeCandidates(image, m_BrightImage, m_LowIntensityThresholdMultiplier,
                                     m_OverrideLowIntensityThresholdMultiplier, m_IgnoreEdgeSpots,
                                     m_ColorChannelUsed);
    if (!candidates)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    if (int const err = candidates->UpdateForBackCamera(m_LowIntensityThreshold))
    {
      return err;
    }
    int const count = minimum == maximum ? int(std::min<unsigned>(minimum, INT_MAX)) : 0;
    selected.reset(SelectBackCameraSpots(candidates->GetRegions(), m_SpotLocationRange, count));
  }
  DetectGridRPTV *d = m_GridDetector;
  unsigned const cells = unsigned(std::max(d->GetNumx(), 0)) * unsigned(std::max(d->GetNumy(), 0));
  unsigned const found = unsigned(selected->GetNumElements());
  if (int const err = CheckForGettingGoodNumberOfSpots(found, cells, minimum, maximum))
  {
    return err;
  }
  d->SetRegions(selected.get());
  d->SetProjectionThreshold(GetPitch() / 3.0f);
  d->SetLowSizeFractionalThreshold(m_LowSizeFractionalThreshold);
  d->SetHighSizeFractionalThreshold(m_HighSizeFractionalThreshold);
  d->SetMaxAngleThreshold(m_GridDetectorMaxAngleThreshold);
  d->SetFailureThreshold(0.5f);
  if (d->Update() != 0)
  {
    kvxErrorAtLineMacro(496, << "Was unable to detect grid properly.");
    d->SetRegions(nullptr);
    return KVX_UNABLE_TO_DETECT_GRID_FROM_SPOTS;
  }
  DisplayOrientation::SetRectGridData(m_DisplayOrientationToUse, d, *selected, out);
  d->SetRegions(nullptr);
  return 0;
}

Stack<ConnectedRegion> *FindGridFromImage::SelectBackCameraSpots(Stack<ConnectedRegion> *regions,
                                                                 Rectangle &range, int const &count)
{
  int const n = regions ? regions->GetNumElements() : 0;
  auto *inside = new Stack<ConnectedRegion>(std::max(n, 1));
  for (int i = 0; i < n; ++i)
  {
    ConnectedRegion const &r = (*regions)[i];
    if (range.IsInRange(Vector2(r.Center[0], r.Center[1])))
    {
      inside->Push(r);
    }
  }
  if (count >= 1 && inside->GetNumElements() >= count)
  {
    inside->Sort(
        [](ConnectedRegion const *a, ConnectedRegion const *b)
        { return a->NumPixels < b->NumPixels ? -1 : (a->NumPixels > b->NumPixels ? 1 : 0); });
    auto *largest = new Stack<ConnectedRegion>(count);
    for (int i = inside->GetNumElements() - 1; i >= inside->GetNumElements() - count; --i)
    {
      largest->Push((*inside)[i]);
    }
    delete inside;
    return largest;
  }
  return inside;
}

void FindGridFromImage::WorkExtraHardOnEdgeSpots(DetectGridRPTV *detector,
                                                 Stack<ConnectedRegion> const &regions)
{
  GridContainer *c = detector ? detector->GetGridContainer() : nullptr;
  if (!c)
  {
    return;
  }
  LogBatch batch; // a line per edge spot
  int const numx = detector->GetNumx();
  int const numy = detector->GetNumy();
  int const count = regions.GetNumElements();
  auto id = [&](int x, int y) -> int & { return c->GetGridSpotId(c->GetGridSpot(x, y)); };
  auto present = [&](int x, int y)
  {
    if (x < 0 || y < 0 || x >= numx || y >= numy)
    {
      return false;
    }
    int const v = id(x, y);
    return v >= 0 || v == IgnoredEdgeSpot;
  };
  for (int y = 0; y < numy; ++y)
  {
    for (int x = 0; x < numx; ++x)
    {
      if (!present(x, y))
      {
        continue;
      }
      bool const R = present(x + 1, y), L = present(x - 1, y);
      bool const D = present(x, y + 1), U = present(x, y - 1);
      if (R && L && D && U)
      {
        continue;
      }
      bool const DR = present(x + 1, y + 1), UR = present(x + 1, y - 1);
      bool const DL = present(x - 1, y + 1), UL = present(x - 1, y - 1);
      int dx = 0;
      int dy = 0;
      if (!L && R && DR && UR)
      {
        dx = 1;
      }
      else if (!R && L && DL && UL)
      {
        dx = -1;
      }
      else if (!U && D && DR && DL)
      {
        dy = 1;
      }
      else if (!D && U && UR && UL)
      {
        dy = -1;
      }
      else if (!UR && DL)
      {
        dx = -1;
        dy = 1;
      }
      else if (!DR && UL)
      {
        dx = -1;
        dy = -1;
      }
      else if (DR && !UL)
      {
        dx = 1;
        dy = 1;
      }
      else if (!DL && UR)
      {
        dx = 1;
        dy = -1;
      }
      else
      {
        continue;
      }
      int const self = id(x, y);
      int const inner = id(x + dx, y + dy);
      if (self == IgnoredEdgeSpot || inner == IgnoredEdgeSpot || self >= count || inner >= count)
      {
        continue;
      }
      float const e = float(regions[self].NumPixels);
      float const i = float(regions[inner].NumPixels);
      LogText("Message:", __FILE__, 282)
          << "size edge, interior: " << e << " " << i << ": " << dx << " " << dy << ":" << e / i;
      if (e < 0.7f * i)
      {
        id(x, y) = IgnoredEdgeSpot;
      }
    }
  }
}

void FindGridFromImage::WorkExtraHardOnEdgeSpotsB(DetectGridRPTV *detector,
                                                  Stack<ConnectedRegion> const & /*regions*/)
{
  GridContainer *c = detector ? detector->GetGridContainer() : nullptr;
  if (!c)
  {
    return;
  }
  int const numx = detector->GetNumx();
  int const numy = detector->GetNumy();
  auto found = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < numx && y < numy && c->GetGridSpotId(c->GetGridSpot(x, y)) >= 0;
  };
  for (int y = 0; y < numy; ++y)
  {
    for (int x = 0; x < numx; ++x)
    {
      if (!found(x, y))
      {
        continue;
      }
      bool const alone =
          (!found(x - 1, y) && !found(x + 1, y)) || (!found(x, y - 1) && !found(x, y + 1));
      if (alone)
      {
        c->GetGridSpotId(c->GetGridSpot(x, y)) = IgnoredEdgeSpot;
      }
    }
  }
}

float FindGridFromImage::BestFitFiver(Stack<ConnectedRegion> const *regions, int const *q,
                                      int *chosen, float const &bound, bool &flipped)
{
  Stack<ConnectedRegion> const &s = *regions;
  flipped = false;
  Vector2 const c0 = CentreOf(s, q[0]);
  Vector2 const c1 = CentreOf(s, q[1]);
  Vector2 step(c1.Getx() - c0.Getx(), c1.Gety() - c0.Gety());
  float r = FLT_MAX;
  for (int k = 2; k < 5; ++k)
  {
    Vector2 const ck = CentreOf(s, q[k]);
    float const d1 = Dist2(ck, Vector2(c1.Getx() + step.Getx(), c1.Gety() + step.Gety()));
    if (d1 < r)
    {
      r = d1;
      chosen[0] = q[0];
      chosen[1] = q[1];
      chosen[2] = q[k];
    }
    float const d2 = Dist2(ck, Vector2(c0.Getx() - step.Getx(), c0.Gety() - step.Gety()));
    if (d2 < r)
    {
      r = d2;
      chosen[0] = q[1];
      chosen[1] = q[0];
      chosen[2] = q[k];
    }
  }
  if (r > bound)
  {
    return r;
  }
  if (chosen[0] != q[0])
  {
    step = Vector2(-step.Getx(), -step.Gety());
  }
  int const o = q[4] != chosen[2] ? q[4] : q[3];
  int const u = q[2] != chosen[2] ? q[2] : q[3];
  Vector2 const co = CentreOf(s, o);
  Vector2 const cu = CentreOf(s, u);
  Vector2 const t(co.Getx() - cu.Getx(), co.Gety() - cu.Gety());
  float const v = Dist2(step, Vector2(-t.Getx(), -t.Gety()));
  float const w = Dist2(step, t);
  float rowError = 0.0f;
  if (v > w)
  {
    chosen[3] = u;
    chosen[4] = o;
    rowError = w;
  }
  else
  {
    chosen[3] = o;
    chosen[4] = u;
    rowError = v;
  }
  Vector2 const a0 = CentreOf(s, chosen[0]);
  Vector2 const a3 = CentreOf(s, chosen[3]);
  Vector2 const a(a0.Getx() - a3.Getx(), a0.Gety() - a3.Gety());
  flipped = step.Getx() * a.Gety() - step.Gety() * a.Getx() > 0.0f;
  float const dot = step.Getx() * a.Getx() + step.Gety() * a.Gety();
  float const len2 = step.Getx() * step.Getx() + step.Gety() * step.Gety();
  float const across = len2 > 0.0f ? dot * dot / len2 : 0.0f;
  return across + r + rowError;
}

int FindGridFromImage::TryToFitPartialPattern(Stack<ConnectedRegion> const *regions,
                                              float const &pitch, Vector2 *out)
{
  int flippedState = 1;
  ClassInitializer::Get("FlippedState", flippedState, 1, 0, 2);
  if (!regions || regions->GetNumElements() < 5)
  {
    kvxErrorMacro(<< "Five spots are needed for the partial pattern, found "
                  << (regions ? regions->GetNumElements() : 0));
    return KVX_UNABLE_TO_DETECT_GRID_FROM_SPOTS;
  }
  static int const orders[10][5] = {
      {0, 1, 2, 3, 4}, {0, 2, 3, 4, 1}, {0, 3, 4, 1, 2}, {0, 4, 1, 2, 3}, {1, 2, 3, 4, 0},
      {1, 3, 4, 0, 2}, {1, 4, 0, 2, 3}, {2, 3, 4, 0, 1}, {2, 4, 0, 1, 3}, {3, 4, 0, 1, 2}};
  float best = FLT_MAX;
  int bestChosen[5] = {0, 1, 2, 3, 4};
  for (auto const &q : orders)
  {
    int candidate[5] = {0, 0, 0, 0, 0};
    bool flipped = false;
    float const score = BestFitFiver(regions, q, candidate, best, flipped);
    bool const allowed =
        flippedState == 0 || (flippedState == 1 && !flipped) || (flippedState == 2 && flipped);
    if (score < best && allowed)
    {
      best = score;
      std::copy(candidate, candidate + 5, bestChosen);
    }
  }
  if (!(std::sqrt(best) / pitch <= 4.0f))
  {
    kvxErrorMacro(<< "No fit of the five spots within four pitches");
    return KVX_UNABLE_TO_DETECT_GRID_FROM_SPOTS;
  }
  for (int k = 0; k < 5; ++k)
  {
    out[k] = CentreOf(*regions, bestChosen[k]);
  }
  return 0;
}

void FindGridFromImage::WriteDebugImages1(Data2D<unsigned char, 3> const *image,
                                          Stack<ConnectedRegion> const *regions, int const &maxSize)
{
  if (!image)
  {
    return;
  }
  auto black = MakeNew<Data2D<unsigned char, 3>>();
  black->SetWidth(image->GetWidth());
  black->SetHeight(image->GetHeight());
  if (black->Allocate() == 0)
  {
    black->Zero();
    RegionSelector::DepictRegions(black.Get(), regions, maxSize);
    ImageWriter::Write(TempFile("imagechecker4.tif").c_str(), black.Get());
  }
  auto copy = MakeNew<Data2D<unsigned char, 3>>();
  if (CopyToDrawOn(*image, *copy) == 0)
  {
    RegionSelector::DepictRegions(copy.Get(), regions, maxSize);
    ImageWriter::Write(TempFile("imagechecker5.tif").c_str(), copy.Get());
  }
}

void FindGridFromImage::WriteDebugImages2(Data2D<unsigned char, 3> const *image,
                                          DetectGridRPTV const *detector, int const &projectorNum,
                                          int const &cameraNum)
{
  if (!image || !detector)
  {
    return;
  }
  auto copy = MakeNew<Data2D<unsigned char, 3>>();
  if (CopyToDrawOn(*image, *copy) != 0)
  {
    return;
  }
  detector->DepictOutput(copy.Get());
  WriteGridPicture(std::move(copy), projectorNum, cameraNum);
}

void FindGridFromImage::WaitForDiagnosticPictures()
{
  PictureQueue::Get().Wait();
  PictureQueue::Get().DropSpare();
}

void FindGridFromImage::HoldDiagnosticPictures(bool const &held)
{
  PictureQueue::Get().Hold(held);
}

void FindGridFromImage::WriteDebugImages3(Data2D<unsigned char, 3> const *image,
                                          Vector2 const *five)
{
  if (!image || !five)
  {
    return;
  }
  auto copy = MakeNew<Data2D<unsigned char, 3>>();
  if (CopyToDrawOn(*image, *copy) != 0)
  {
    return;
  }
  unsigned char const yellow[3] = {255, 255, 0};
  DrawLine(copy.Get(), five[0], five[2], yellow);
  DrawLine(copy.Get(), five[3], five[4], yellow);
  ImageWriter::Write(TempFile("imagechecker6.tif").c_str(), copy.Get());
}

void FindGridFromImage::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "LowIntensityThresholdMultiplier: " << m_LowIntensityThresholdMultiplier << "\n";
  os << indent
     << "OverrideLowIntensityThresholdMultiplier: " << m_OverrideLowIntensityThresholdMultiplier
     << "\n";
  os << indent << "StepX: " << m_StepX << "\n";
  os << indent << "StepY: " << m_StepY << "\n";
  os << indent << "BrightAverageIntensity: " << m_BrightAverageIntensity << "\n";
  os << indent << "ExpectedPixelX: " << m_ExpectedPixelX << "\n";
  os << indent << "ExpectedPixelY: " << m_ExpectedPixelY << "\n";
  os << indent << "DesiredSpotSpacing: " << m_DesiredSpotSpacing << "\n";
  os << indent << "IgnoreEdgeSpots: " << m_IgnoreEdgeSpots << "\n";
  os << indent << "DisplayOrientationToUse: " << m_DisplayOrientationToUse << "\n";
  os << indent << "Bright Image: " << (m_BrightImage ? " Not Null" : " NULL") << "\n";
  if (m_BrightImage)
  {
    m_BrightImage->PrintSelf(os, indent.GetNextIndent());
  }
  os << indent << "Grid Detector: " << (m_GridDetector ? " Not Null" : " NULL") << "\n";
  if (m_GridDetector)
  {
    m_GridDetector->PrintSelf(os, indent.GetNextIndent());
  }
}
} // namespace kvx
