#include "kvxCalibrateCamera.h"

#include "kvxErrorCode.h"

namespace kvx
{
namespace
{
// Three sets of three points that lie on straight lines in the world.
float const LineData[3][3][2] = {{{120, 440}, {0, 433}, {520, 440}},
                                 {{80, 470}, {0, 460}, {560, 470}},
                                 {{540, 20}, {533, 0}, {540, 460}}};

enum class Direction
{
  None,
  Up,
  Down
};
} // namespace

CalibrateCamera::CalibrateCamera() : m_Warper(RadialLensWarp::New()) {}

CalibrateCamera::~CalibrateCamera()
{
  ReleaseCountedObject(m_Warper);
}

double CalibrateCamera::CalculateDataSetError(int const &n, float const *x, float const *y)
{
  double sx = 0.0;
  double sy = 0.0;
  double sxx = 0.0;
  double sxy = 0.0;
  for (int i = 0; i < n; ++i)
  {
    sx += x[i];
    sy += y[i];
    sxx += static_cast<double>(x[i]) * x[i];
    sxy += static_cast<double>(x[i]) * y[i];
  }
  // A set on one vertical line gives D = 0 and an error that is not a
  // number, which no comparison of the search accepts.
  double const d = sx * sx - n * sxx;
  double const c = (sy * sx - n * sxy) / d;
  double const b = (sxy * sx - sxx * sy) / d;
  double error = 0.0;
  for (int i = 0; i < n; ++i)
  {
    double const r = y[i] - c * x[i] - b;
    error += r * r;
  }
  return error;
}

double CalibrateCamera::CalculateError() const
{
  double total = 0.0;
  for (auto const &set : LineData)
  {
    float x[3];
    float y[3];
    for (int i = 0; i < 3; ++i)
    {
      m_Warper->Invert(set[i][0] * 0.5f, set[i][1] * 0.5f, x[i], y[i]);
    }
    total += CalculateDataSetError(3, x, y);
  }
  return total;
}

int CalibrateCamera::TestCalculateDataSetError()
{
  float const x[4] = {1, 2, 3, 4};
  float const y[4] = {3, 5, 7, 9};
  return CalculateDataSetError(4, x, y) > 1e-10 ? 1 : 0;
}

void CalibrateCamera::SearchDirection(int const &parameterIndex, int const &iterations)
{
  float p[4];
  m_Warper->OldGetParameters(p);
  float v = p[parameterIndex];
  float step = v / 10.0f;
  double best = this->CalculateError();
  int streak = 0;
  Direction direction = Direction::None;
  // The warp keeps the last value probed.
  auto probe = [&](float value)
  {
    p[parameterIndex] = value;
    m_Warper->OldSetParameters(p);
    return this->CalculateError();
  };
  for (int i = 0; i < iterations; ++i)
  {
    double const up = probe(v + step);
    double const down = probe(v - step);
    if (up < best && down > up)
    {
      best = up;
      v += step;
      streak = direction == Direction::Up ? streak + 1 : 0;
      direction = Direction::Up;
    }
    else if (down < best && down < up)
    {
      best = down;
      v -= step;
      streak = direction == Direction::Down ? streak + 1 : 0;
      direction = Direction::Down;
    }
    else
    {
      if (!(down > best && up > best))
      {
        kvxMessageMacro(<< "Strange Error Configuration: " << down << " " << best << " " << up);
      }
      step /= 2.0f;
      direction = Direction::None;
    }
    if (streak == 5)
    {
      streak = 0;
      step *= 2.0f;
    }
  }
}

int CalibrateCamera::Update()
{
  float const start[4] = {320.0f, 240.0f, 2.0e-6f, 1.0e-20f};
  m_Warper->OldSetParameters(start);
  kvxMessageMacro(<< "Error: " << this->CalculateError());
  for (int parameter : {2, 0, 1, 3})
  {
    this->SearchDirection(parameter, 100);
    kvxMessageMacro(<< "Error: " << this->CalculateError());
  }
  return KVX_SUCCESS;
}

int CalibrateCamera::WriteCalibrationParameters(char const *fileName) const
{
  return m_Warper->Write(fileName);
}

void CalibrateCamera::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Warper", m_Warper);
}
} // namespace kvx
