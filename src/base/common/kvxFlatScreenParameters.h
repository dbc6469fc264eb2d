// kvx::FlatScreenParameters: a flat screen, seven doubles: the screen-space
// rectangle it covers (MinX, MaxX, MinY, MaxY; -1 when unset), then the depth
// factor Z, the width and the height in world units (1 by default, from
// "FlatScreenZ", "FlatScreenWidth", "FlatScreenHeight"). A plain value record.
#ifndef kvxFlatScreenParameters_h
#define kvxFlatScreenParameters_h

namespace kvx
{
class FlatScreenParameters
{
public:
  void ClassInitialize();

  void SetMinX(double const &v) { MinX = v; }
  double GetMinX() const { return MinX; }
  void SetMaxX(double const &v) { MaxX = v; }
  double GetMaxX() const { return MaxX; }
  void SetMinY(double const &v) { MinY = v; }
  double GetMinY() const { return MinY; }
  void SetMaxY(double const &v) { MaxY = v; }
  double GetMaxY() const { return MaxY; }
  void SetZ(double const &v) { Z = v; }
  double GetZ() const { return Z; }
  void SetWidth(double const &v) { Width = v; }
  double GetWidth() const { return Width; }
  void SetHeight(double const &v) { Height = v; }
  double GetHeight() const { return Height; }

  double MinX = -1.0;
  double MaxX = -1.0;
  double MinY = -1.0;
  double MaxY = -1.0;
  double Z = 1.0;
  double Width = 1.0;
  double Height = 1.0;
};
} // namespace kvx

#endif
