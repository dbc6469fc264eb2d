// The projector gain commands of the colour balance: batches run one thread
// per layer projector and wait for all without a time limit.
#include "kvxProjectorColorBalance3.h"

#include "kvxProjectorConnection.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"
#include "kvxSpawnThread.h"

namespace kvx
{
namespace
{
ProjectorColorBalance3 *Balancer(void *b)
{
  return static_cast<ProjectorColorBalance3 *>(b);
}

// The overall gain, then the projector channels 0, 1, 2.
constexpr int Channels[4] = {ProjectorConnection::AllChannels, 0, 1, 2};
} // namespace

int ProjectorColorBalance3::DoCommandToEachProjector(ProjectorCommand command)
{
  int const last = m_NumProjectors - 1;
  auto threads = MakeNew<SpawnThread>();
  int result = threads->SpawnAndWaitForArrayOfThreads(command, this, 0, last,
                                                      SpawnThread::InfiniteWait, m_Parallel);
  if (result != KVX_SUCCESS)
  {
    // Once more to every projector: a projector that answered late the
    // first time usually takes the command the second time.
    auto again = MakeNew<SpawnThread>();
    result = again->SpawnAndWaitForArrayOfThreads(command, this, 0, last, SpawnThread::InfiniteWait,
                                                  m_Parallel);
  }
  return result;
}

int ProjectorColorBalance3::ApplyStepsToIthProjector(void *b, int const &p)
{
  return Balancer(b)->ApplyStepsToIthProjector(p);
}
int ProjectorColorBalance3::SaveIthProjectorSetting(void *b, int const &p)
{
  return Balancer(b)->TransferIthProjectorSetting(p, true);
}
int ProjectorColorBalance3::RestoreIthProjectorSetting(void *b, int const &p)
{
  return Balancer(b)->TransferIthProjectorSetting(p, false);
}
int ProjectorColorBalance3::SetIthProjectorToMinValues(void *b, int const &p)
{
  return Balancer(b)->SetIthProjectorToLimit(p, -1);
}
int ProjectorColorBalance3::SetIthProjectorToMaxValues(void *b, int const &p)
{
  return Balancer(b)->SetIthProjectorToLimit(p, 1);
}
int ProjectorColorBalance3::SetIthProjectorToMidValues(void *b, int const &p)
{
  return Balancer(b)->SetIthProjectorToLimit(p, 0);
}
int ProjectorColorBalance3::InitializeColorsOnIthProjector(void *b, int const &p)
{
  return Balancer(b)->InitializeColorsOnIthProjector(p);
}

int ProjectorColorBalance3::TransferIthProjectorSetting(int const &p, bool const &save)
{
  ProjectorConnection *connection = GetProjectorConnection(p);
  if (!connection || !m_ProjectorSettings)
  {
    return KVX_INVALID_PARAMETERS;
  }
  for (int ch : Channels)
  {
    int &slot = m_ProjectorSettings->GetTuple(p)[ch + 1];
    if (int const err = save ? connection->GetGain(ch, slot) : connection->SetGain(ch, slot))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::ReadGainAndRange(ProjectorConnection *connection, int const &channel,
                                             int &gain, int &minimum, int &maximum)
{
  if (!connection)
  {
    return KVX_INVALID_PARAMETERS;
  }
  if (int const err = connection->GetGain(channel, gain))
  {
    return err;
  }
  return connection->GetGainRange(channel, minimum, maximum);
}

int ProjectorColorBalance3::SetIthProjectorToLimit(int const &p, int const &which)
{
  ProjectorConnection *connection = GetProjectorConnection(p);
  if (!connection)
  {
    return KVX_INVALID_PARAMETERS;
  }
  for (int ch : Channels)
  {
    int minimum = 0;
    int maximum = 0;
    if (int const err = connection->GetGainRange(ch, minimum, maximum))
    {
      return err;
    }
    int const value = which < 0 ? minimum : (which > 0 ? maximum : (minimum + maximum) / 2);
    if (int const err = connection->SetGain(ch, value))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::InitializeColorsOnIthProjector(int const &p)
{
  ProjectorConnection *connection = GetProjectorConnection(p);
  return connection ? connection->InitializeProjectorColors() : KVX_INVALID_PARAMETERS;
}

int ProjectorColorBalance3::SaveProjectorSettings()
{
  ReleaseCountedObject(m_ProjectorSettings);
  m_ProjectorSettings = TupleArray<int, 4>::New();
  m_ProjectorSettings->SetNumTuple(m_NumProjectors);
  if (int const err = m_ProjectorSettings->Allocate())
  {
    return err;
  }
  m_ProjectorSettings->Zero();
  return DoCommandToEachProjector(SaveIthProjectorSetting);
}

int ProjectorColorBalance3::RestoreProjectorSettings()
{
  int const result = DoCommandToEachProjector(RestoreIthProjectorSetting);
  ReleaseCountedObject(m_ProjectorSettings);
  return result;
}

int ProjectorColorBalance3::SetProjectorsToMinValues()
{
  return DoCommandToEachProjector(SetIthProjectorToMinValues);
}

int ProjectorColorBalance3::SetProjectorsToMaxValues()
{
  return DoCommandToEachProjector(SetIthProjectorToMaxValues);
}

int ProjectorColorBalance3::SetProjectorsToMidLevelValues()
{
  return DoCommandToEachProjector(SetIthProjectorToMidValues);
}

int ProjectorColorBalance3::InitializeProjectorColors()
{
  return DoCommandToEachProjector(InitializeColorsOnIthProjector);
}

int ProjectorColorBalance3::SendJunkCommandToProjectorsToBeginCommunication()
{
  for (int p = 0; p < m_NumProjectors; ++p)
  {
    kvxMessageMacro(<< "projector" << p);
    ProjectorConnection *connection = GetProjectorConnection(p);
    if (!connection)
    {
      kvxErrorMacro(<< "No connection to projector " << p);
      return KVX_INVALID_PARAMETERS;
    }
    int on = 0;
    if (int const err = connection->IsLightBulbOn(on))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::ChangePerColorProjectorGain(int const &p, int const &c, int const &step)
{
  if (step == 0)
  {
    return 0;
  }
  ProjectorConnection *connection = GetProjectorConnection(p);
  int const ch = ProjectorChannel(c);
  if (step < 0)
  {
    if (!connection || connection->DecreaseGain(ch, -step))
    {
      kvxMessageMacro(<< "Tried to Set Projector " << p + 1
                      << " to a Color Gain smaller than the minimum");
      return -1;
    }
  }
  else if (!connection || connection->IncreaseGain(ch, step))
  {
    kvxMessageMacro(<< "Tried to Set Projector " << p + 1
                    << " to a Color Gain larger than the maximum");
    return 1;
  }
  if (m_ProjectorSettings)
  {
    m_ProjectorSettings->GetTuple(p)[ch + 1] += step;
  }
  return 0;
}

int ProjectorColorBalance3::ChangeOverallProjectorGain(int const &p, int const &step)
{
  if (step == 0)
  {
    return 0;
  }
  ProjectorConnection *connection = GetProjectorConnection(p);
  int const ch = ProjectorConnection::AllChannels;
  if (step < 0)
  {
    if (!connection || connection->DecreaseGain(ch, -step))
    {
      kvxMessageMacro(<< "Tried to Set Projector " << p
                      << " to an Overall Gain smaller than the minimum");
      return -1;
    }
  }
  else if (!connection || connection->IncreaseGain(ch, step))
  {
    kvxMessageMacro(<< "Tried to Set Projector " << p
                    << " to an Overall Gain larger than the maximum");
    return 1;
  }
  if (m_ProjectorSettings)
  {
    m_ProjectorSettings->GetTuple(p)[0] += step;
  }
  return 0;
}

int ProjectorColorBalance3::CanAdjustProjectorOverallGain(int const &p, bool &overall, int &step,
                                                          Steps const *steps)
{
  overall = true;
  step = 0;
  int const *s = steps->GetTuple(p);
  if (s[0] * s[1] < 0 || s[1] * s[2] < 0)
  {
    overall = false;
    return KVX_SUCCESS;
  }
  step = (s[0] + s[1] + s[2]) / 3;
  int gain = 0;
  int minimum = 0;
  int maximum = 0;
  if (int const err = ReadGainAndRange(GetProjectorConnection(p), ProjectorConnection::AllChannels,
                                       gain, minimum, maximum))
  {
    return err;
  }
  if (minimum <= gain + step && gain + step <= maximum)
  {
    return KVX_SUCCESS;
  }
  overall = false;
  step = 0;
  kvxMessageMacro(<< "Reached limit of overall gain control."
                  << " Adjusting individual color gain controls instead.");
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::ApplySteps(Steps *steps)
{
  if (!m_ProjectorSettings)
  {
    SaveProjectorSettings();
  }
  for (int i = 0; i < m_NumProjectors; ++i)
  {
    int const *s = steps->GetTuple(i);
    kvxMessageMacro(<< "Projector " << i << " Steps " << s[0] << " " << s[1] << " " << s[2]);
  }
  m_StepsInFlight = steps;
  auto threads = MakeNew<SpawnThread>();
  int const result =
      threads->SpawnAndWaitForArrayOfThreads(ApplyStepsToIthProjector, this, 0, m_NumProjectors - 1,
                                             SpawnThread::InfiniteWait, m_Parallel);
  m_StepsInFlight = nullptr;
  for (int i = 0; i < m_NumProjectors && m_ProjectorSettings; ++i)
  {
    int const *s = m_ProjectorSettings->GetTuple(i);
    kvxMessageMacro(<< "Projector " << i << " Settings: " << s[0] << " " << s[1] << " " << s[2]
                    << " " << s[3]);
  }
  return result;
}

int ProjectorColorBalance3::ApplyStepsToIthProjector(int const &p)
{
  int *s = m_StepsInFlight->GetTuple(p);
  int const n = m_NumProjectors;
  bool overall = true;
  int average = 0;
  if (int const err = CanAdjustProjectorOverallGain(p, overall, average, m_StepsInFlight))
  {
    return err;
  }
  if (overall)
  {
    kvxMessageMacro(<< "Projector: " << p << " Global Step:" << average);
    int const r = ChangeOverallProjectorGain(p, average);
    if (r < 0)
    {
      kvxErrorMacro(<< "Tried to set Projector " << p + 1 << "out of" << n
                    << " to have an Overall Gain "
                    << "that was "
                    << "too small ");
      return KVX_SET_PROJECTOR_VALUE_TOO_SMALL;
    }
    if (r > 0)
    {
      kvxErrorMacro(<< "Tried to set Projector " << p + 1 << "out of" << n
                    << " to have an Overall Gain "
                    << "that was "
                    << "too large");
      kvxErrorMacro(<< "which means it looks like your "
                    << "light bulb "
                    << "is dimming.");
      return KVX_LIGHT_BULB_DIM;
    }
    return KVX_SUCCESS;
  }

  ProjectorConnection *connection = GetProjectorConnection(p);
  constexpr int All = 3;
  for (int c = 0; c < 3; ++c)
  {
    int const step = s[c];
    kvxMessageMacro(<< "Projector: " << p << " Step:" << step);
    int const ch = ProjectorChannel(c);
    int gain = 0;
    int minimum = 0;
    int maximum = 0;
    if (int const err = ReadGainAndRange(connection, ch, gain, minimum, maximum))
    {
      return err;
    }
    int failing = -1;
    int r = 0;
    if (minimum <= gain + step && gain + step <= maximum)
    {
      r = ChangePerColorProjectorGain(p, c, step);
      if (r)
      {
        kvxErrorMacro(<< "Failed on projector channel " << ch);
        failing = c;
      }
    }
    else
    {
      // Channel c cannot move: the other two move the other way and the
      // overall gain makes up for it, which moves c relative to them.
      kvxErrorMacro(<< "Projector channel " << ch << " has reached its limit."
                    << " Trying to change other channels.");
      for (int k = 0; k < 3 && !r; ++k)
      {
        if (k != c)
        {
          r = ChangePerColorProjectorGain(p, k, -step);
          failing = r ? k : -1;
        }
      }
      if (!r)
      {
        r = ChangeOverallProjectorGain(p, step);
        failing = r ? All : -1;
      }
    }
    if (!r)
    {
      continue;
    }
    int const failingChannel = failing == All ? -1 : ProjectorChannel(failing);
    if (failing == All)
    {
      s[0] = s[1] = s[2] = 0;
    }
    else
    {
      s[failing] = 0;
    }
    if (r < 0)
    {
      kvxErrorMacro(<< "Tried to set Projector " << p + 1 << "out of" << n
                    << " to have a Color Gain "
                    << "that was "
                    << "too small  for color channel " << failingChannel);
      if (failing == All)
      {
        kvxMessageMacro(<< "Zeroing proj " << p + 1 << " all channel " << s[0] << " " << s[1] << " "
                        << s[2]);
      }
      else
      {
        kvxMessageMacro(<< "Zeroing proj " << p + 1 << ":" << failingChannel << ":   " << s[0]
                        << " " << s[1] << " " << s[2]);
      }
    }
    else
    {
      kvxErrorMacro(<< "Tried to set Projector " << p + 1 << "out of" << n
                    << " to have a Color Gain "
                    << "that was "
                    << "too large for color channel " << failingChannel);
      kvxErrorMacro(<< "which means it looks like your "
                    << "light bulb "
                    << "is dimming.");
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
