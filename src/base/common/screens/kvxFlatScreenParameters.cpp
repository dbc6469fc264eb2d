#include "kvxFlatScreenParameters.h"

#include "kvxClassInitializer.h"

namespace kvx
{
void FlatScreenParameters::ClassInitialize()
{
  ClassInitializer::Get("FlatScreenZ", Z, 1.0, -1e10, 1e10);
  ClassInitializer::Get("FlatScreenWidth", Width, 1.0, -1e10, 1e10);
  ClassInitializer::Get("FlatScreenHeight", Height, 1.0, -1e10, 1e10);
}

void FlatScreenParameters::Forward2DTo3D(double const &x, double const &y, double &X, double &Y,
                                         double &Z) const
{
  X = ((x - MinX) / (MaxX - MinX) - 0.5) * Width;
  Y = ((y - MinY) / (MaxY - MinY) - 0.5) * Height;
  Z = this->Z * Width;
}

int FlatScreenParameters::Invert3DTo2D(double const &X, double const &Y, double const &, double &x,
                                       double &y) const
{
  x = (X / Width + 0.5) * (MaxX - MinX) + MinX;
  y = (Y / Height + 0.5) * (MaxY - MinY) + MinY;
  return 0;
}

bool FlatScreenParameters::IsOnScreen(double const &x, double const &y,
                                      double const &tolerance) const
{
  return MinX - tolerance < x && x < MaxX + tolerance && MinY - tolerance < y &&
         y < MaxY + tolerance;
}
} // namespace kvx
