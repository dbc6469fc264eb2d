#include "kvxCorrectionData.h"

#include "kvxMainWindowState.h"
#include "kvxMessageBoxes.h"
#include "kvxResultCodes.h"
#include "kvxSettingsRecord.h"
#include "kvxStandLib.h"
#include "kvxStringLibrary.h"
#include "kvxVMKcom.h"
#include "kvxVMKmsg.h"
#include "kvxvrtfile.h"

#include <cmath>
#include <cstring>
#include <iostream>

namespace kvx
{
namespace frontend
{
namespace
{
constexpr size_t HeaderSize = 217;
using Boxes = forms::MessageBoxes;

int16_t Round16(double value)
{
  double const rounded = std::nearbyint(value);
  return int16_t(std::clamp(rounded, -32768.0, 32767.0));
}

void PutFloatBigEndian(float value, std::vector<uint8_t> &array, size_t index)
{
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int b = 0; b < 4; ++b)
  {
    array[index + size_t(b)] = uint8_t(bits >> (24 - 8 * b));
  }
}

void Critical(int32_t id)
{
  ShowMessageId(id, Boxes::IconCritical);
}

void ShowReadingFailure(int32_t read, bool generated)
{
  if (read == code::StackFileMalformed)
  {
    Critical(148);
  }
  else if (read == code::StackFileUnreadable)
  {
    Critical(generated ? 278 : 147);
  }
}
} // namespace

void BuildGridAxes(int16_t &columns, int16_t &rows)
{
  MainWindowState &w = MainWindow();
  int const c = std::max<int>(columns, 0);
  int const r = std::max<int>(rows, 0);
  w.GridAxisX.assign(size_t(c) + 1, 0);
  w.GridAxisY.assign(size_t(r) + 1, 0);
  // A single column or row has no span; its axis stays 0 (such grids are
  // never sent).
  for (int i = 0; i < c && c > 1; ++i)
  {
    w.GridAxisX[size_t(i)] = (2.0 / (c - 1)) * i - 1;
  }
  for (int j = 0; j < r && r > 1; ++j)
  {
    w.GridAxisY[size_t(j)] = 1 - (2.0 / (r - 1)) * j;
  }
}

void BuildGridBase()
{
  MainWindowState &w = MainWindow();
  BuildGridAxes(w.GRIDX, w.GRIDY);
  size_t const c = size_t(std::max<int16_t>(w.GRIDX, 0));
  size_t const r = size_t(std::max<int16_t>(w.GRIDY, 0));
  w.GridBaseX.assign(c * r + 1, 0);
  w.GridBaseY.assign(c * r + 1, 0);
  for (size_t j = 0; j < r; ++j)
  {
    for (size_t i = 0; i < c; ++i)
    {
      w.GridBaseX[j * c + i] = w.GridAxisX[i];
      w.GridBaseY[j * c + i] = w.GridAxisY[j];
    }
  }
}

void ResetEditingPoints()
{
  BuildGridBase();
}

void FillRegularGrid()
{
  MainWindowState &w = MainWindow();
  size_t const n = w.GridBaseX.size();
  w.SendPointX.assign(n, 0);
  w.SendPointY.assign(n, 0);
  for (size_t k = 0; k + 1 < n; ++k)
  {
    w.SendPointX[k] = float(w.GridWidth * w.GridBaseX[k] / 2 + w.GridWidth / 2);
    w.SendPointY[k] = float(-w.GridBaseY[k] * w.GridHeight / 2 + w.GridHeight / 2);
  }
}

bool SetDefaultEditingGrid(int ignored, bool &result)
{
  (void)ignored;
  MainWindowState &w = MainWindow();
  w.GRIDX = 1024;
  w.GRIDY = 768;
  w.GridWidth = 1024;
  w.GridHeight = 768;
  result = true;
  return true;
}

void ConvertGridForProjector(bool convert)
{
  if (!convert)
  {
    return;
  }
  MainWindowState &w = MainWindow();
  size_t const c = size_t(std::max<int16_t>(w.GRIDX, 0));
  size_t const r = size_t(std::max<int16_t>(w.GRIDY, 0));
  if (w.GridAxisX.size() < c || w.GridAxisY.size() < r || w.SendPointX.size() < c * r ||
      w.SendPointY.size() < c * r)
  {
    return;
  }
  for (size_t j = 0; j < r; ++j)
  {
    for (size_t i = 0; i < c; ++i)
    {
      size_t const k = j * c + i;
      double const gx = w.GridWidth * w.GridAxisX[i] / 2 + w.GridWidth / 2;
      double const gy = w.GridHeight * (-w.GridAxisY[j]) / 2 + w.GridHeight / 2;
      w.SendPointX[k] = float(2 * gx - double(w.SendPointX[k]));
      w.SendPointY[k] = float(2 * gy - double(w.SendPointY[k]));
    }
  }
}

bool GridFitsTransfer(int16_t columns, int16_t rows)
{
  return columns >= 2 && rows >= 2 && int32_t(columns) * rows <= MaximumSentPoints;
}

std::vector<uint8_t> BuildCorrectionBlock(bool convert)
{
  MainWindowState &w = MainWindow();
  int16_t const c = w.GRIDX;
  int16_t const r = w.GRIDY;
  size_t const n = size_t(std::max<int>(c, 0)) * size_t(std::max<int>(r, 0));
  if (!GridFitsTransfer(c, r) || w.SendPointX.size() < n || w.SendPointY.size() < n)
  {
    return {};
  }
  std::vector<uint8_t> block(HeaderSize + 8 * n, 0);
  int32_t const length = int32_t(8 * n + 32);
  int16_t const width = Round16(w.GridWidth);
  int16_t const height = Round16(w.GridHeight);
  block[60] = 8;
  PutInt32BigEndian(length, block, 92);
  PutInt32BigEndian(1, block, 96);
  PutInt32BigEndian(length, block, 100);
  PutInt16BigEndian(width, block, 104);
  PutInt16BigEndian(height, block, 106);
  PutInt16BigEndian(width, block, 108);
  PutInt16BigEndian(height, block, 110);
  block[125] = 1;
  block[185] = 'T';
  block[186] = 'G';
  block[187] = 'D';
  block[188] = '0';
  PutInt32BigEndian(1, block, 189);
  PutInt16BigEndian(r, block, 193);
  PutInt16BigEndian(c, block, 195);
  PutInt16BigEndian(width, block, 197);
  PutInt16BigEndian(height, block, 199);
  PutInt16BigEndian(width, block, 201);
  PutInt16BigEndian(height, block, 203);
  for (int16_t at = 205; at <= 211; at = int16_t(at + 2))
  {
    PutInt16BigEndian(1, block, at);
  }
  PutInt16BigEndian(8, block, 213);
  PutInt16BigEndian(int16_t(2 * n + 8), block, 215);
  ConvertGridForProjector(convert);
  size_t at = HeaderSize;
  for (std::vector<float> const *points : {&w.SendPointX, &w.SendPointY})
  {
    for (int16_t i = 0; i < c; ++i)
    {
      for (int16_t j = 0; j < r; ++j)
      {
        PutFloatBigEndian((*points)[size_t(j) * size_t(c) + size_t(i)], block, at);
        at += 4;
      }
    }
  }
  return block;
}

int16_t data_sumbit(bool convert)
{
  std::vector<uint8_t> const block = BuildCorrectionBlock(convert);
  if (block.empty())
  {
    return 0;
  }
  if (SendCorrectionDataIfConnected(block))
  {
    return -1;
  }
  SettingsRecord &s = Settings();
  if (!s.ReinitRequested)
  {
    return 0;
  }
  if (!s.ProjectorsChanged)
  {
    std::string const text =
        LoadResString(s.ImageBoundaryType == 1 ? 269 : 241) + "\r\n" + LoadResString(272);
    if (ShowMessage(text, Boxes::OkCancel | Boxes::IconQuestion) == Boxes::AnswerOk)
    {
      s.ProjectorsChanged = true;
    }
  }
  if (!s.ProjectorsChanged)
  {
    return 0;
  }
  ResetGeometricCorrectionIfConnected();
  s.CorrectionModeValue = int16_t(s.TransferMemory == 255 ? 1 : s.TransferMemory);
  WriteCorrectionModeIfConnected();
  return SendCorrectionDataIfConnected(block) ? -1 : 0;
}

std::string UpperExtension(std::string const &path)
{
  size_t const slash = path.find_last_of("/\\");
  std::string const name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t const dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  for (char &ch : extension)
  {
    ch = char(std::toupper(static_cast<unsigned char>(ch)));
  }
  return extension;
}

int16_t PreLoadFileQWT(std::string const &path, bool &generated)
{
  std::string const extension = UpperExtension(path);
  if (extension != "VRX" && extension != "VRXS")
  {
    Critical(232);
    return code::SendWrongExtension;
  }
  int32_t const read = ReadStackFile(path);
  if (read == code::StackFileMalformed || read == code::StackFileUnreadable)
  {
    ShowReadingFailure(read, generated);
    return int16_t(read);
  }
  ReadStackConnections(path);
  int32_t const master = CheckStackMaster();
  if (master >= code::MasterOutOfRange && master <= code::MasterWithoutAddress)
  {
    Critical(148);
    return int16_t(master);
  }
  return 0;
}

int16_t LoadFileQWT(int16_t row, std::string const &extension, std::string const &path,
                    bool &generated)
{
  if (extension != "VRX" && extension != "VRXS")
  {
    Critical(232);
    return code::SendWrongExtension;
  }
  SettingsRecord &s = Settings();
  if (row < 1 || row > RowCount)
  {
    return code::SendRowOutOfRange;
  }
  // A projector that cannot be reached or is not on has not been sent: the
  // chain must not go on to "Correction was completed.".
  if (!Connect())
  {
    return code::SendNotReached;
  }
  bool const on = CheckPowerOn();
  Disconnect();
  if (!on)
  {
    return code::SendNotReached;
  }
  ProjectorRow const &settingsRow = s.Rows[size_t(row - 1)];
  s.CurrentMemory = settingsRow.SaveDestination;
  MainWindowState &w = MainWindow();
  int32_t read = ReadStackFile(path);
  if (read == 0)
  {
    ReadStackConnections(path);
    int32_t const loaded =
        LoadStackProjector(int16_t(settingsRow.OrderNumber + 1), w.SendPointX, w.SendPointY);
    if (loaded == code::StackProjectorIsMaster || loaded == code::StackProjectorOutOfRange)
    {
      return int16_t(loaded);
    }
    read = loaded;
    if (loaded == 0 && !GridFitsTransfer(w.GRIDX, w.GRIDY))
    {
      std::string const text =
          "The correction grid of " + std::to_string(w.GRIDX) + " x " + std::to_string(w.GRIDY) +
          " = " + std::to_string(int32_t(w.GRIDX) * w.GRIDY) +
          " points cannot be sent to the projector: it must have at least 2 columns and 2 rows "
          "and at most " +
          std::to_string(MaximumSentPoints) + " points.";
      std::cerr << "Tandemtrim: " << text << "\n";
      ShowMessage(text, Boxes::IconCritical);
      return GridNotSendable;
    }
  }
  if (read == code::StackFileMalformed || read == code::StackFileUnreadable)
  {
    ShowReadingFailure(read, generated);
    return int16_t(read);
  }
  BuildGridAxes(w.GRIDX, w.GRIDY);
  if (!Connect())
  {
    return code::SendNotReached;
  }
  if (CheckPowerOn())
  {
    s.TransferMemory = s.CurrentMemory;
    if (data_sumbit(GetResultDirection() == 0) == 0)
    {
      Disconnect();
      return code::SendNotReached;
    }
  }
  else
  {
    Disconnect();
    return code::SendNotReached;
  }
  Disconnect();
  bool result = false;
  SetDefaultEditingGrid(0, result);
  BuildGridAxes(w.GRIDX, w.GRIDY);
  return 0;
}
} // namespace frontend
} // namespace kvx
