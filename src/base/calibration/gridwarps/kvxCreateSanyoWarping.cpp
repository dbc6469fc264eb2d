#include "kvxCreateSanyoWarping.h"

#include "kvxCreateSiliconOptixWhiteHorseWarping.h"
#include "kvxErrorCode.h"
#include "kvxGridWarpText.h"
#include "kvxRectilinearGrid.h"

#include <cmath>

namespace kvx
{
namespace
{
// The eight corner lines of the sphere and cylinder sections.
void AddCorners(std::string &text)
{
  text += "PointA.X=0.000000\nPointA.Y=0.000000\nPointC.X=1023.000000\nPointC.Y=0.000000\n"
          "PointF.X=0.000000\nPointF.Y=767.000000\nPointH.X=1023.000000\nPointH.Y=767.000000\n";
}

void AddBlending(std::string &text, char const *name, int const &offset)
{
  std::string const o = std::to_string(offset);
  text += std::string("[") + name + "]\n";
  text += "InReso=3\nLineXa=100\nLineXb=924\nLineYa=100\nLineYb=668\n";
  text += "OffsetYT=" + o + "\nOffsetYB=" + o + "\nOffsetXL=" + o + "\nOffsetXR=" + o + "\n";
  text += "Xam=50\nXbm=50\nYam=50\nYbm=50\nXOLM=12\nXORM=12\nYOTM=12\nYOBM=12\n\n";
}
} // namespace

CreateSanyoWarping::CreateSanyoWarping()
{
  // The projector's correction always takes this signal and grid.
  m_InputSpaceNumx = m_OutputSpaceNumx = 1024;
  m_InputSpaceNumy = m_OutputSpaceNumy = 768;
  m_SampleX = 9;
  m_SampleY = 7;
  // Both directions, whatever the switches were.
  m_Forward = 1;
  m_Reverse = 1;
}

int CreateSanyoWarping::WriteWarpingFile(int const &fileNumber, int const &direction,
                                         RectilinearGrid const &grid,
                                         DataArray<Vector2> const &points, int const &inputWidth,
                                         int const &inputHeight, int const &outputWidth,
                                         int const &outputHeight)
{
  using Files = CreateSiliconOptixWhiteHorseWarping;
  Files::VisualizeWarping(Files::SectionFileName(fileNumber, direction, ".bmp").c_str(), grid,
                          points, direction);
  return WriteSanyoWarpingFile(
      Files::SectionFileName(fileNumber, direction, ".spw", "SanyoProjector").c_str(), direction,
      grid, points, inputWidth, inputHeight, outputWidth, outputHeight);
}

long long CreateSanyoWarping::Tenths(float const &value)
{
  return static_cast<long long>(std::floor(10.0 * double(value) + 0.5));
}

void CreateSanyoWarping::WriteHeader(std::string &text)
{
  text += "[Information]\nApplicationName=ASM\nFormat=104\n\n";
  text += "[Option]\nLightAxisX=512.000000\nLightAxisY=384.000000\nOmega=1600.000000\n\n";
  text += "[Sphere]\n";
  AddCorners(text);
  text += "AxisX=512.000000\nAxisY=384.000000\nDelta1=0.000000\nDelta2=0.000000\n"
          "Delta3=0.000000\nDelta4=0.000000\nDepth=3643.069302\n\n";
  for (char const *name : {"[CylindricalH]\n", "[CylindricalV]\n"})
  {
    text += name;
    AddCorners(text);
    text += "AxisX=512.000000\nAxisY=384.000000\nDelta1=0.000000\nDelta2=0.000000\n"
            "Depth=16.000000\n\n";
  }
  text += "[Keystone]\nPointA.X=0\nPointA.Y=0\nPointC.X=10230\nPointC.Y=0\nPointF.X=0\n"
          "PointF.Y=7670\nPointH.X=10230\nPointH.Y=7670\n\n";
}

void CreateSanyoWarping::WriteFooter(std::string &text)
{
  AddBlending(text, "Blending2", 8);
  AddBlending(text, "Blending16", 0);
}

int CreateSanyoWarping::WriteSanyoWarpingFile(
    char const *path, int const & /*direction*/, RectilinearGrid const &grid,
    DataArray<Vector2> const &points, int const & /*inputWidth*/, int const & /*inputHeight*/,
    int const & /*outputWidth*/, int const & /*outputHeight*/)
{
  std::string text;
  WriteHeader(text);
  text += "[Grid]\n";
  int const columns = grid.GetNumx();
  int const n = grid.GetNumPoints();
  for (int k = 0; k < n && k < static_cast<int>(points.GetNumElements()) && columns > 0; ++k)
  {
    std::string const at =
        "Point[" + std::to_string(k % columns) + "][" + std::to_string(k / columns) + "]";
    // The space before the first line end is the projector software's own.
    text += at + ".x=" + std::to_string(Tenths(points[k].Getx())) + " \n";
    text += at + ".y=" + std::to_string(Tenths(points[k].Gety())) + "\n";
  }
  text += "\n";
  WriteFooter(text);
  if (!path || !gridwarps::ReplaceFile(path, text))
  {
    kvxErrorMacro(<< "Unable to write the Sanyo warp file " << (path ? path : ""));
    return KVX_FILE_NOT_FOUND;
  }
  return KVX_SUCCESS;
}

void CreateSanyoWarping::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}
} // namespace kvx
