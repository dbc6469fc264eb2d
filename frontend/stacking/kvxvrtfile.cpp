#include "kvxvrtfile.h"

#include "kvxMainWindowState.h"
#include "kvxPrivateProfile.h"
#include "kvxResultCodes.h"
#include "kvxSettingsRecord.h"
#include "kvxStandLib.h"
#include "kvxVMKcheck.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace kvx
{
namespace frontend
{
namespace
{
constexpr char const *FileHeader = "[Tandemtrim Data File]";
constexpr char const *MasterHeader = "[MasterProjector]";

std::string TrimBlanks(std::string const &text)
{
  size_t const first = text.find_first_not_of(' ');
  if (first == std::string::npos)
  {
    return std::string();
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Plain decimal for the whole numbers the file keeps as doubles.
std::string Whole(double value)
{
  std::ostringstream out;
  out.precision(15);
  out << value;
  return out.str();
}
// The row count of a section, with the room for its grid; false, after a
// line on the error output, for a grid the block cannot carry.
bool TakeRows(StackProjector &projector, int16_t rows, std::string const &path)
{
  projector.Rows = rows;
  // A crafted count would make a huge grid the block cannot carry.
  if (projector.Columns < 1 || rows < 1 || int32_t(projector.Columns) * rows > MaximumStackPoints)
  {
    std::cerr << "Tandemtrim: stacking data " << path << ": a grid of " << projector.Columns
              << " x " << rows << " points is refused (at most " << MaximumStackPoints << ")\n";
    return false;
  }
  size_t const slots = size_t(projector.Columns) * size_t(rows) + 1;
  projector.PointX.assign(slots, 0);
  projector.PointY.assign(slots, 0);
  projector.PointXText.assign(slots, std::string());
  projector.PointYText.assign(slots, std::string());
  return true;
}

// Point `i` of section `section` from its "X<tab>Y" line; false when the
// line is none or the grid is full.
bool TakePoint(StackProjector &projector, size_t i, std::string const &line,
               std::string const &path, int section)
{
  size_t const tab = line.find('\t');
  if (tab == std::string::npos || i >= projector.PointX.size())
  {
    return false;
  }
  projector.PointXText[i] = TrimBlanks(line.substr(0, tab));
  projector.PointYText[i] = TrimBlanks(line.substr(tab + 1));
  if (!TryParseDecimal(projector.PointXText[i], ".", projector.PointX[i]) ||
      !TryParseDecimal(projector.PointYText[i], ".", projector.PointY[i]))
  {
    // Sent as 0, such a point would bend the correction.
    std::cerr << "Tandemtrim: stacking data " << path << ": point " << i + 1 << " of [Projector"
              << section << "] is no number: " << line << "\n";
    return false;
  }
  return true;
}
} // namespace

StackDataRecord &StackData()
{
  static StackDataRecord data;
  return data;
}

int32_t ReadStackFile(std::string const &path)
{
  StackDataRecord &data = StackData();
  data.ConnectionAddress.fill(std::string());
  data.ConnectionName.fill(std::string());
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    return code::StackFileUnreadable;
  }
  int32_t taken = 0;
  int p = 0;
  int s = 0;
  size_t i = 0;
  bool complete = false;
  std::string line;
  while (std::getline(in, line))
  {
    if (!line.empty() && line.back() == '\r')
    {
      line.pop_back();
    }
    if (line.empty() || line[0] == ';')
    {
      continue;
    }
    int16_t number = 0;
    if (taken == 0 && line != FileHeader)
    {
      return code::StackFileMalformed;
    }
    if (taken == 1 && line != MasterHeader)
    {
      return code::StackFileMalformed;
    }
    if (taken == 2)
    {
      if (!ToInteger16(line, number))
      {
        return code::StackFileMalformed;
      }
      data.MasterProjector = number;
    }
    if (taken >= 2 && line == "[Projector" + std::to_string(p + 1) + "]")
    {
      // Every section holds its whole grid, not only the last one.
      if (p == 4 || (p > 0 && !complete))
      {
        if (p > 0 && !complete)
        {
          std::cerr << "Tandemtrim: stacking data " << path << ": the section [Projector" << p
                    << "] ends after " << i << " points\n";
        }
        return code::StackFileMalformed;
      }
      ++p;
      s = 1;
      i = 0;
      complete = false;
      ++taken;
      continue;
    }
    if (taken > 2 && s > 0)
    {
      StackProjector &projector = data.Projectors[size_t(p - 1)];
      if (s <= 5 && !ToInteger16(line, number))
      {
        return code::StackFileMalformed;
      }
      size_t const points =
          size_t(projector.Columns) * size_t(std::max<int16_t>(projector.Rows, 0));
      switch (s)
      {
      case 1:
        data.ResultDirection = number;
        break;
      case 2:
        projector.Columns = number;
        break;
      case 3:
        if (!TakeRows(projector, number, path))
        {
          return code::StackFileMalformed;
        }
        break;
      case 4:
        projector.InputWidth = number;
        break;
      case 5:
        projector.InputHeight = number;
        break;
      default:
        if (s >= 12)
        {
          if (!TakePoint(projector, i, line, path, p))
          {
            return code::StackFileMalformed;
          }
          ++i;
          complete = i == points;
        }
        break;
      }
      ++s;
    }
    ++taken;
  }
  data.ProjectorCount = int16_t(p);
  return complete ? 0 : code::StackFileMalformed;
}

int32_t ReadStackConnections(std::string const &path)
{
  for (int n = 1; n <= 4; ++n)
  {
    std::string const number = std::to_string(n);
    StackData().ConnectionAddress[size_t(n - 1)] =
        platform::PrivateProfile::GetString("Connection", "IP" + number, "", 256, path);
    StackData().ConnectionName[size_t(n - 1)] =
        platform::PrivateProfile::GetString("Connection", "PJName" + number, "", 256, path);
  }
  return 0;
}

namespace
{
// Why ReadStackFile would refuse what WriteStackFile writes of the data
// ("" when it would read it back).
std::string Unreadable(StackDataRecord const &data)
{
  for (int k = 1; k <= data.ProjectorCount; ++k)
  {
    StackProjector const &projector = data.Projectors[size_t(k - 1)];
    std::string const section = "[Projector" + std::to_string(k) + "]";
    if (projector.Columns < 1 || projector.Rows < 1 ||
        int32_t(projector.Columns) * projector.Rows > MaximumStackPoints)
    {
      return section + " has no grid to write";
    }
    size_t const points = size_t(projector.Columns) * size_t(projector.Rows);
    if (projector.PointXText.size() < points || projector.PointYText.size() < points)
    {
      return section + " has fewer points than its grid";
    }
    for (size_t i = 0; i < points; ++i)
    {
      for (std::string const *text : {&projector.PointXText[i], &projector.PointYText[i]})
      {
        double value = 0;
        if (text->find_first_of("\t\r\n") != std::string::npos || TrimBlanks(*text) != *text ||
            !TryParseDecimal(*text, ".", value))
        {
          return section + " point " + std::to_string(i + 1) + " is no number: " + *text;
        }
      }
    }
  }
  return std::string();
}
} // namespace

int32_t WriteStackFile(std::string const &path)
{
  StackDataRecord const &data = StackData();
  SettingsRecord const &settings = Settings();
  // Nothing is saved that could not be opened again.
  if (std::string const why = Unreadable(data); !why.empty())
  {
    std::cerr << "Tandemtrim: stacking data " << path << " not written: " << why << "\n";
    ShowProjectorError(ErrorKindFile, -7);
    return code::StackFileNotWritten;
  }
  std::string out;
  auto line = [&out](std::string const &text) { out += text + "\r\n"; };
  line(FileHeader);
  line(MasterHeader);
  line(std::to_string(data.MasterProjector));
  line("[Connection]");
  for (int i = 1; i <= data.ProjectorCount; ++i)
  {
    ProjectorRow const *row = nullptr;
    for (ProjectorRow const &candidate : settings.Rows)
    {
      if (candidate.TakesPart && candidate.OrderNumber == i - 1)
      {
        row = &candidate;
      }
    }
    std::string const number = std::to_string(i);
    if ((row == nullptr || row->IPAddress.empty()) && settings.MasterPosition != 0)
    {
      line("IP" + number + "=127.0.0.1");
      line("PJName" + number + "=");
    }
    else
    {
      line("IP" + number + "=" + (row ? row->IPAddress : std::string()));
      line("PJName" + number + "=" + (row ? row->ProjectorName : std::string()));
    }
  }
  for (int k = 1; k <= data.ProjectorCount; ++k)
  {
    StackProjector const &projector = data.Projectors[size_t(k - 1)];
    line("[Projector" + std::to_string(k) + "]");
    line(std::to_string(data.ResultDirection));
    line(std::to_string(projector.Columns));
    line(std::to_string(projector.Rows));
    for (int twice = 0; twice < 2; ++twice)
    {
      line(Whole(projector.InputWidth));
      line(Whole(projector.InputHeight));
    }
    for (int one = 0; one < 4; ++one)
    {
      line("1");
    }
    size_t const points = size_t(std::max<int16_t>(projector.Columns, 0)) *
                          size_t(std::max<int16_t>(projector.Rows, 0));
    for (size_t i = 0; i < points && i < projector.PointXText.size(); ++i)
    {
      line(projector.PointXText[i] + "\t" + projector.PointYText[i]);
    }
  }
  if (!ReplaceFile(path, out))
  {
    ShowProjectorError(ErrorKindFile, -7);
    return code::StackFileNotWritten;
  }
  return 0;
}

int32_t CheckStackMaster()
{
  StackDataRecord const &data = StackData();
  int16_t const m = data.MasterProjector;
  if (m == 0)
  {
    return 0;
  }
  if (m < 1 || m > 4)
  {
    return code::MasterOutOfRange;
  }
  if (data.ConnectionAddress[size_t(m - 1)].empty())
  {
    return code::MasterWithoutAddress;
  }
  if (m < 4 && data.ConnectionAddress[size_t(m - 1)] == "127.0.0.1" &&
      !data.ConnectionAddress[size_t(m)].empty())
  {
    return code::MasterBeforeProjector;
  }
  return 0;
}

int32_t LoadStackProjector(int16_t n, std::vector<float> &xs, std::vector<float> &ys)
{
  StackDataRecord const &data = StackData();
  if (n < 1 || n > data.ProjectorCount)
  {
    return code::StackProjectorOutOfRange;
  }
  if (n == data.MasterProjector)
  {
    return code::StackProjectorIsMaster;
  }
  StackProjector const &projector = data.Projectors[size_t(n - 1)];
  MainWindowState &window = MainWindow();
  window.GRIDX = projector.Columns;
  window.GRIDY = projector.Rows;
  window.GridWidth = projector.InputWidth;
  window.GridHeight = projector.InputHeight;
  if (projector.Columns < 1 || projector.Rows < 1)
  {
    return code::StackProjectorNoGrid;
  }
  size_t const slots = size_t(projector.Columns) * size_t(projector.Rows) + 1;
  if (projector.PointX.size() < slots)
  {
    return code::StackProjectorNoGrid;
  }
  xs.assign(slots, 0);
  ys.assign(slots, 0);
  for (size_t i = 0; i < slots; ++i)
  {
    xs[i] = float(projector.PointX[i]);
    ys[i] = float(projector.PointY[i]);
  }
  return 0;
}

bool StackMatchesRow(std::string const &address, std::string const &name, int16_t n)
{
  if (n < 1 || n > 4)
  {
    return false;
  }
  StackDataRecord const &data = StackData();
  if (data.ConnectionAddress[size_t(n - 1)] == "127.0.0.1" && n == data.MasterProjector)
  {
    return true;
  }
  return data.ConnectionAddress[size_t(n - 1)] == address &&
         data.ConnectionName[size_t(n - 1)] == name;
}

std::string GetStackAddress(int16_t n)
{
  return n >= 1 && n <= 4 ? StackData().ConnectionAddress[size_t(n - 1)] : std::string();
}

int16_t GetStackMaster()
{
  return StackData().MasterProjector;
}

int16_t GetStackProjectorCount()
{
  return StackData().ProjectorCount;
}

int16_t GetResultDirection()
{
  return StackData().ResultDirection;
}

void ResetStackData()
{
  StackData().ResultDirection = 0;
}
} // namespace frontend
} // namespace kvx
