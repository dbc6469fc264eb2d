#include "kvxCreateSiliconOptixWhiteHorseWarping2.h"

#include "kvxCreateSiliconOptixWhiteHorseWarping.h"
#include "kvxErrorCode.h"
#include "kvxGridWarpText.h"
#include "kvxRectilinearGrid.h"

#include <cstdint>

namespace kvx
{
CreateSiliconOptixWhiteHorseWarping2::CreateSiliconOptixWhiteHorseWarping2()
{
  CreateSiliconOptixWhiteHorseWarping::ReadSettings(m_OutputWidth, m_OutputHeight, m_SamplesX,
                                                    m_SamplesY);
  m_SamplesXName = "WhiteHorse_SampleX";
  m_SamplesYName = "WhiteHorse_SampleY";
  m_BlendWidth = m_OutputWidth;
  m_BlendHeight = m_OutputHeight;
  SetFileNamePrefix("SiliconOptix");
}

int CreateSiliconOptixWhiteHorseWarping2::WriteWarpingFile(char const *path, int const &direction,
                                                           RectilinearGrid const &grid,
                                                           DataArray<Vector2> const &points,
                                                           int const &columns, int const &rows)
{
  // The warper's files live one folder above the calibration.
  if (columns < 2 || rows < 2 || int64_t(points.GetNumElements()) < int64_t(columns) * rows)
  {
    return gridwarps::Fail(KVX_INVALID_PARAMETERS, "The grid map has fewer points than nodes");
  }
  std::string const name = gridwarps::WithoutLastCalibration(path ? path : "");
  std::string text;
  for (int v : {direction, grid.GetNumy(), grid.GetNumx(), m_BlendWidth, m_BlendHeight,
                m_OutputWidth, m_OutputHeight, 1, 1, 1, 1})
  {
    text += std::to_string(v) + "\n";
  }
  for (int r = 0; r < rows; ++r)
  {
    for (int c = 0; c < columns; ++c)
    {
      Vector2 const &p = points[static_cast<size_t>(r) * columns + c];
      text += gridwarps::Fixed(double(m_BlendWidth) * p.Getx()) + "\t" +
              gridwarps::Fixed(double(p.Gety()) * m_BlendHeight) + "\n";
    }
  }
  if (!gridwarps::ReplaceFile(name, text))
  {
    kvxErrorMacro(<< "Unable to write the grid file " << name);
    return KVX_FILE_NOT_FOUND;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
