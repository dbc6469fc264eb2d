#include "kvxDisplayCoordinates.h"

#include "kvxClassInitializer.h"

#include <algorithm>
#include <climits>

namespace kvx
{
namespace
{
struct MonitorSize
{
  int Width;
  int Height;
};

// Tried in this order after the custom size; the first that divides an
// output exactly wins.
MonitorSize const SplitSizes[] = {{800, 600},   {1024, 768},  {1280, 1024}, {1280, 720},
                                  {1280, 768},  {1366, 768},  {1400, 1050}, {1600, 1200},
                                  {1920, 1080}, {1920, 1200}, {2048, 1080}};

// Later sizes override earlier ones in the row and column guess.
MonitorSize const GuessSizes[] = {{800, 600},  {1024, 768},  {1280, 1024}, {1280, 720},
                                  {1366, 768}, {1400, 1050}, {1600, 1200}, {1920, 1080}};

std::unique_ptr<Stack<int>> CopyList(Stack<int> const &from)
{
  auto copy = std::make_unique<Stack<int>>(std::max(from.GetNumElements(), 1));
  for (int i = 0; i < from.GetNumElements(); ++i)
  {
    copy->Push(from[i]);
  }
  return copy;
}
} // namespace

DisplayCoordinates::DisplayCoordinates() : m_MonitorArray(OverlapMonitorArray::New()) {}

DisplayCoordinates::~DisplayCoordinates()
{
  ReleaseCountedObject(m_MonitorArray);
}

void DisplayCoordinates::SetMonitorArray(OverlapMonitorArray *const array)
{
  SetCountedObject(m_MonitorArray, array);
}

void DisplayCoordinates::InitializeForAddingMonitors(int const &n)
{
  int const clusters = n < 1 ? 1 : n;
  m_NumMonitorUsed = 0;
  m_TotalNumMonitor = 0;
  m_MonitorCoordinates = std::make_unique<IntList>(4 * clusters);
  m_NumMonitorInCluster = std::make_unique<IntList>(clusters);
  m_NumMonitorUsedInCluster.reset();
  m_AllMonitorCoordinates.reset();
}

void DisplayCoordinates::AddSingleMonitor(int const &left, int const &top, int const &right,
                                          int const &bottom)
{
  if (!m_MonitorCoordinates)
  {
    m_MonitorCoordinates = std::make_unique<IntList>(4);
  }
  m_MonitorCoordinates->Push(left);
  m_MonitorCoordinates->Push(top);
  m_MonitorCoordinates->Push(right);
  m_MonitorCoordinates->Push(bottom);
  ++m_NumMonitorUsed;
  ++m_TotalNumMonitor;
  m_AllMonitorCoordinates.reset();
}

int DisplayCoordinates::CheckDivideAndAddMonitor(int const &left, int const &top, int const &right,
                                                 int const &bottom, int const &w, int const &h,
                                                 int &across, int &down)
{
  int const width = right - left;
  int const height = bottom - top;
  if (w < 1 || h < 1 || width % w != 0 || height % h != 0)
  {
    return 0;
  }
  kvxMessageMacro(<< " A " << w << "x" << h << " multiple monitor");
  across = width / w;
  down = height / h;
  for (int i = 0; i < down; ++i)
  {
    for (int j = 0; j < across; ++j)
    {
      this->AddSingleMonitor(left + j * w, top + i * h, left + (j + 1) * w, top + (i + 1) * h);
    }
  }
  return 1;
}

bool DisplayCoordinates::IsPossibleOutput(int left, int top, int right, int bottom)
{
  for (int const corner : {left, top, right, bottom})
  {
    if (corner < -MaxCoordinate || corner > MaxCoordinate)
    {
      return false;
    }
  }
  return right - left >= 0 && bottom - top >= 0 && right - left <= MaxOutputSide &&
         bottom - top <= MaxOutputSide;
}

void DisplayCoordinates::AddClusterMonitor(int const &left, int const &top, int const &right,
                                           int const &bottom, int &across, int &down)
{
  if (!IsPossibleOutput(left, top, right, bottom))
  {
    // Before any split: a huge output would split into billions of monitors.
    kvxErrorMacro(<< "A display output from (" << left << "," << top << ") to (" << right << ","
                  << bottom << ") is not what a display can be; it is not added");
    across = 0;
    down = 0;
    return;
  }
  if (left == right || top == bottom)
  {
    kvxErrorMacro(<< "A Display with a width of 1 pixel? "
                  << "(" << left << "," << top << ") "
                  << "(" << right << "," << bottom << ")");
  }
  int customX = INT_MAX;
  int customY = INT_MAX;
  ClassInitializer::Get("CustomXResolution", customX, INT_MAX, 640, INT_MAX);
  ClassInitializer::Get("CustomYResolution", customY, INT_MAX, 480, INT_MAX);

  int found =
      this->CheckDivideAndAddMonitor(left, top, right, bottom, customX, customY, across, down);
  for (MonitorSize const &size : SplitSizes)
  {
    if (found)
    {
      break;
    }
    found = this->CheckDivideAndAddMonitor(left, top, right, bottom, size.Width, size.Height,
                                           across, down);
  }
  if (!found)
  {
    this->AddSingleMonitor(left, top, right, bottom);
    across = 1;
    down = 1;
  }
  if (!m_NumMonitorInCluster)
  {
    m_NumMonitorInCluster = std::make_unique<IntList>(1);
  }
  m_NumMonitorInCluster->Push(across * down);
}

void DisplayCoordinates::SetDisplaysToBeUsed(int const &count, int const *flags)
{
  if (count != m_TotalNumMonitor)
  {
    kvxWarningMacro(<< "Specified" << count << " use of monitors, but there are "
                    << m_TotalNumMonitor << " monitors");
    return;
  }
  if (!flags || !m_MonitorCoordinates)
  {
    kvxErrorMacro(<< "No monitors or no flags to select monitors with");
    return;
  }
  if (!m_AllMonitorCoordinates)
  {
    m_AllMonitorCoordinates = CopyList(*m_MonitorCoordinates);
  }
  IntList const &all = *m_AllMonitorCoordinates;
  auto used = std::make_unique<IntList>(std::max(4 * count, 1));
  int numUsed = 0;
  for (int i = 0; i < count && 4 * i + 3 < all.GetNumElements(); ++i)
  {
    if (flags[i])
    {
      for (int k = 0; k < 4; ++k)
      {
        used->Push(all[4 * i + k]);
      }
      ++numUsed;
    }
  }
  m_MonitorCoordinates = std::move(used);
  m_NumMonitorUsed = numUsed;

  int const clusters = m_NumMonitorInCluster ? m_NumMonitorInCluster->GetNumElements() : 0;
  m_NumMonitorUsedInCluster = std::make_unique<IntList>(std::max(clusters, 1));
  int monitor = 0;
  for (int c = 0; c < clusters; ++c)
  {
    int inCluster = 0;
    for (int k = 0; k < (*m_NumMonitorInCluster)[c] && monitor < count; ++k, ++monitor)
    {
      inCluster += flags[monitor] ? 1 : 0;
    }
    m_NumMonitorUsedInCluster->Push(inCluster);
  }
}

void DisplayCoordinates::GetGlobalMonitorCoordinates(int const &i, int &left, int &top, int &right,
                                                     int &bottom) const
{
  if (!m_MonitorCoordinates || i < 0 || i >= m_NumMonitorUsed ||
      4 * i + 3 >= m_MonitorCoordinates->GetNumElements())
  {
    kvxErrorMacro(<< "Monitor " << i << " is not among the " << m_NumMonitorUsed
                  << " monitors used");
    return;
  }
  IntList const &list = *m_MonitorCoordinates;
  left = list[4 * i];
  top = list[4 * i + 1];
  right = list[4 * i + 2];
  bottom = list[4 * i + 3];
}

DisplayCoordinates::IntList const *DisplayCoordinates::AllMonitors() const
{
  return m_AllMonitorCoordinates ? m_AllMonitorCoordinates.get() : m_MonitorCoordinates.get();
}

void DisplayCoordinates::GetGlobalMonitorCoordinatesAnyMonitor(int const &i, int &left, int &top,
                                                               int &right, int &bottom) const
{
  IntList const *list = this->AllMonitors();
  if (!list || i < 0 || 4 * i + 3 >= list->GetNumElements())
  {
    kvxErrorMacro(<< "Monitor " << i << " is not among the " << m_TotalNumMonitor << " monitors");
    return;
  }
  left = (*list)[4 * i];
  top = (*list)[4 * i + 1];
  right = (*list)[4 * i + 2];
  bottom = (*list)[4 * i + 3];
}

unsigned int DisplayCoordinates::GetNumClusterMonitor() const
{
  return m_NumMonitorInCluster ? static_cast<unsigned int>(m_NumMonitorInCluster->GetNumElements())
                               : 0u;
}

int DisplayCoordinates::GetNumMonitorInCluster(int const &c) const
{
  if (!m_NumMonitorInCluster || c < 0 || c >= m_NumMonitorInCluster->GetNumElements())
  {
    kvxErrorMacro(<< "Cluster " << c << " does not exist");
    return 0;
  }
  return (*m_NumMonitorInCluster)[c];
}

int DisplayCoordinates::GetNumMonitorUsedInCluster(int const &c) const
{
  if (!m_NumMonitorUsedInCluster)
  {
    return this->GetNumMonitorInCluster(c);
  }
  if (c < 0 || c >= m_NumMonitorUsedInCluster->GetNumElements())
  {
    kvxErrorMacro(<< "Cluster " << c << " does not exist");
    return 0;
  }
  return (*m_NumMonitorUsedInCluster)[c];
}

void DisplayCoordinates::GetClusterMonitorBoundingBox(int const &c, int &left, int &top, int &right,
                                                      int &bottom) const
{
  int const clusters = static_cast<int>(this->GetNumClusterMonitor());
  if (c < 0 || c >= clusters)
  {
    kvxErrorMacro(<< "Cluster " << c << " does not exist");
    return;
  }
  // The used monitors follow each other cluster by cluster.
  int first = 0;
  for (int k = 0; k < c; ++k)
  {
    first += this->GetNumMonitorUsedInCluster(k);
  }
  int const n = this->GetNumMonitorUsedInCluster(c);
  for (int i = first; i < first + n; ++i)
  {
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    this->GetGlobalMonitorCoordinates(i, l, t, r, b);
    if (i == first)
    {
      left = l;
      top = t;
      right = r;
      bottom = b;
      continue;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
}

void DisplayCoordinates::GetFullWindowSize(int &left, int &top, int &right, int &bottom) const
{
  kvxErrorMacro(<< "It is really a bad idea to call GetFullWindowSize.");
  if (m_NumMonitorUsed < 1)
  {
    kvxErrorMacro(<< "No monitor is used");
    left = top = right = bottom = 0;
    return;
  }
  this->GetGlobalMonitorCoordinates(0, left, top, right, bottom);
  for (int i = 1; i < m_NumMonitorUsed; ++i)
  {
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    this->GetGlobalMonitorCoordinates(i, l, t, r, b);
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
}

void DisplayCoordinates::GetFullWindowSizeLocalMachine(int &left, int &top, int &right,
                                                       int &bottom) const
{
  this->GetFullWindowSize(left, top, right, bottom);
}

void DisplayCoordinates::GetNumMonitorPerRowAndColumn(int &perRow, int &perColumn) const
{
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  this->GetFullWindowSize(left, top, right, bottom);
  int const width = right - left;
  int const height = bottom - top;
  perRow = 1;
  perColumn = 1;
  for (MonitorSize const &size : GuessSizes)
  {
    if (width % size.Width == 0)
    {
      perRow = width / size.Width;
    }
    if (height % size.Height == 0)
    {
      perColumn = height / size.Height;
    }
  }
}

void DisplayCoordinates::Reset()
{
  m_Width = 0;
  m_Height = 0;
  m_NumMonitorUsed = 0;
  m_TotalNumMonitor = 0;
  m_MonitorCoordinates.reset();
  m_NumMonitorInCluster.reset();
  m_NumMonitorUsedInCluster.reset();
  m_AllMonitorCoordinates.reset();
  if (m_MonitorArray)
  {
    m_MonitorArray->Reset();
  }
}

void DisplayCoordinates::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "NumMonitor:     " << m_TotalNumMonitor << "\n";
  os << indent << "NumMonitorUsed: " << m_NumMonitorUsed << "\n";
  PrintPointerField(os, indent, "Coordinates: ", m_MonitorCoordinates.get());
  for (int i = 0; i < m_NumMonitorUsed; ++i)
  {
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    this->GetGlobalMonitorCoordinates(i, l, t, r, b);
    os << indent << "Coordinates of Monitor " << i << " : "
       << "(" << l << "," << t << ") "
       << "(" << r << "," << b << ")\n";
  }
  os << indent << "Width of Drawing Area: " << m_Width << "\n";
  os << indent << "Height of Drawing Area: " << m_Height << "\n";
  PrintObjectField(os, indent, "MonitorArray: ", m_MonitorArray);
}
} // namespace kvx
